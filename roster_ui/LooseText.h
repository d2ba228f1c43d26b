#pragma once

#include <string>
#include <string_view>

namespace tromo {

// The loose form of a text (diacritics removed, ASCII letters and digits only, lower case), kept with the
// text it was made from so that it is remade only when that text changes. The roster grid compares
// thousands of names against one keyword; simplifying each name once instead of on every comparison is
// what keeps a search within a frame.
class LooseText {
public:
    const std::string& of(std::string_view text);

private:
    std::string source_;
    std::string simple_;
    bool made_ = false;
};

// The comparisons of Utils::isStringContains and Utils::isStringSimpleEqual over loose forms already
// made: false when either is empty.
bool looseContains(std::string_view simpleA, std::string_view simpleB);
bool looseEqual(std::string_view simpleA, std::string_view simpleB);
// Utils::searchString over loose forms: the keyword's characters occur in the value in order.
bool looseSearch(std::string_view simpleKeyword, std::string_view simpleValue);

} // namespace tromo
