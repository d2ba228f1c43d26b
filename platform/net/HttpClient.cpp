#include "platform/net/HttpClient.h"

#include <strings.h>

namespace tromo::platform {

std::string HttpResponse::header(std::string_view name) const {
    for (const auto& [n, value] : headers) {
        if (n.size() == name.size() && strncasecmp(n.data(), name.data(), name.size()) == 0) return value;
    }
    return {};
}

} // namespace tromo::platform
