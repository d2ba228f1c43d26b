#pragma once

#include "platform/json/JsonMapper.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tromo {

// An add-on of a tile (an autograph, a first-mint mark, ...), assigned to a tile or still waiting in the
// roster's unassigned list. Mapped from the roster API's replies by exact member name.
struct Mod {
    std::int64_t _id = 0;
    std::string Name;
    std::string Type;
    std::string Description;
    std::string DateAdded;
    std::string DateAssigned;
    // The mod's code, sent in redeem requests.
    std::string ModID;

    // Loose, symmetric containment of the text in the mod's name, or in its type.
    bool checkNameType(std::string_view type) const;
    bool checkType(std::string_view type) const;

    // The mod's type name: the first of the known type names that the name matches, else the first that
    // the type matches, else the name itself.
    std::string MOD_TYPE() const;
};
TROMO_JSON_RECORD(Mod, _id, Name, Type, Description, DateAdded, DateAssigned, ModID)

} // namespace tromo
