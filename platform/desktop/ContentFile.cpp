/*
 * Resolves a relative path under a root folder and refuses one that ends up elsewhere.
 */
#include "platform/desktop/ContentFile.h"

#include <algorithm>

namespace tromo::platform {

Result<std::filesystem::path> contentFile(const std::filesystem::path& root, std::string_view relative) {
    const auto base = std::filesystem::weakly_canonical(root);
    const auto path = std::filesystem::weakly_canonical(root / relative);
    // Compares whole path components, after links and ".." are resolved: /a/content2/x parts from
    // /a/content at "content2" and is refused.
    const auto [baseEnd, _] = std::mismatch(base.begin(), base.end(), path.begin(), path.end());
    if (relative.empty() || baseEnd != base.end())
        return Error::client(std::string(relative) + " lies outside the content folder");
    return path;
}

} // namespace tromo::platform
