/*
 * Keeps the simplified form of one text and compares such forms, with an empty form matching
 * nothing.
 */
#include "roster_ui/LooseText.h"

#include "roster_api/Picture.h"

namespace tromo {

const std::string& LooseText::of(std::string_view text) {
    // The flag makes the first call simplify even an empty text, which would otherwise equal the
    // untouched source_.
    if (!made_ || text != source_) {
        source_ = text;
        simple_ = Picture::simplify(text);
        made_ = true;
    }
    return simple_;
}

bool looseContains(std::string_view simpleA, std::string_view simpleB) {
    if (simpleA.empty() || simpleB.empty()) return false;
    return simpleA.find(simpleB) != std::string_view::npos || simpleB.find(simpleA) != std::string_view::npos;
}

bool looseEqual(std::string_view simpleA, std::string_view simpleB) {
    return !simpleA.empty() && simpleA == simpleB;
}

bool looseSearch(std::string_view simpleKeyword, std::string_view simpleValue) {
    if (simpleKeyword.empty()) return false;
    std::size_t from = 0;
    for (const char c : simpleKeyword) {
        const std::size_t found = simpleValue.find(c, from);
        if (found == std::string_view::npos) return false;
        // Moving past each hit makes a repeated letter need its own match: "aa" is found in "abca"
        // but not in "abc".
        from = found + 1;
    }
    return true;
}

} // namespace tromo
