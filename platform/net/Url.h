#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tromo::platform {

// Percent-encodes every byte except the unreserved characters (letters, digits, "-", ".", "_", "~"),
// so that any text can stand as a query value or a path segment.
std::string percentEncode(std::string_view text);

// The URL with the query parameters appended ("?" or "&" as needed), names and values percent-encoded.
std::string withQuery(std::string url, const std::vector<std::pair<std::string, std::string>>& parameters);

// `base` and a relative path joined with exactly one "/" between them.
std::string joinUrl(std::string_view base, std::string_view path);

} // namespace tromo::platform
