/*
 * Builds URLs by plain string work. Query names and values are encoded here, but bases and paths
 * are taken as given, so a path segment with special characters must go through percentEncode
 * before it is joined.
 */
#include "platform/net/Url.h"

#include "platform/engine/Hex.h"

namespace tromo::platform {

std::string percentEncode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Encoding works on bytes, not characters: "é" in UTF-8 becomes "%C3%A9".
        const auto byte = static_cast<unsigned char>(c);
        // Not std::isalnum: the unreserved set must not depend on the locale.
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            appendHexByte(out, byte, HexLetters::Upper);
        }
    }
    return out;
}

std::string withQuery(std::string url, const std::vector<std::pair<std::string, std::string>>& parameters) {
    for (const auto& [name, value] : parameters) {
        // Searched again for each parameter, so "a" with x=1 and y=2 gives "a?x=1&y=2".
        url += url.find('?') == std::string::npos ? '?' : '&';
        url += percentEncode(name);
        url += '=';
        url += percentEncode(value);
    }
    return url;
}

std::string joinUrl(std::string_view base, std::string_view path) {
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // An empty path still leaves the slash: "a" becomes "a/".
    std::string url(base);
    url += '/';
    url += path;
    return url;
}

} // namespace tromo::platform
