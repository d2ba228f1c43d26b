#pragma once

#include "platform/content/ContentEntry.h"
#include "platform/engine/Result.h"

#include <optional>
#include <string>
#include <string_view>

namespace tromo {

// A tile picture from the content catalogue (entries of kind "picture", PNG files). Pictures are found
// by name, which is the file name without extension; the roster client reads only the name and the size.
struct Picture {
    std::string name;
    int width = 0;
    int height = 0;
    // The name as the loose comparisons see it (Utils::simpleString, lower case), kept so that a search
    // over thousands of pictures simplifies only the text it looks for.
    std::string simpleName;

    static Picture named(std::string name, int width = 0, int height = 0);
    // The loose form of a text: diacritics removed, only ASCII letters and digits, lower case.
    static std::string simplify(std::string_view text);

    // Reads the size from the PNG header; anything that is not a PNG is refused with a reason.
    static platform::Result<Picture> fromContent(const platform::ContentEntry& entry, std::string_view bytes);
};

} // namespace tromo
