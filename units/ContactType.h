#pragma once

namespace tromo {

// The joint animation a figure stands in with its neighbours. ANY only ever asks "any of the four".
enum class CONTACT_TYPE : int {
    NONE = 0,
    DUO = 1,
    DUO_ALLEY_OOP = 2,
    VERSUS = 3,
    TRIO = 4,
    ANY = 5,
};

} // namespace tromo
