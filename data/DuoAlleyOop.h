#pragma once

#include <functional>
#include <map>
#include <string>

namespace tromo {

// A passer and a dunker whose figures play the alley-oop when their tiles touch. The pairs come from the
// cloud document database.
struct DuoAlleyOop {
    std::string Passer;
    std::string Dunker;

    // Copies the text fields "Passer" and "Dunker" of a document when they are present; the others are
    // left as they are. The fields are given as text, so that the records stay apart from the database.
    void init(const std::map<std::string, std::string, std::less<>>& fields);
};

} // namespace tromo
