#pragma once

#include <string>
#include <string_view>

namespace tromo {

// The format with its first "{0}" replaced by the value.
inline std::string fillIn(std::string_view format, std::string_view value) {
    std::string text(format);
    if (const auto at = text.find("{0}"); at != std::string::npos)
        text.replace(at, 3, value);
    return text;
}

} // namespace tromo
