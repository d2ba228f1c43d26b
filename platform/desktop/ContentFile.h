#pragma once

#include "platform/engine/Result.h"

#include <filesystem>
#include <string_view>

namespace tromo::platform {

// `relative` inside the content folder `root`, as a path to open. A description in the content cannot
// point elsewhere: a path that leaves the folder ("../../etc/passwd", an absolute one) is refused.
Result<std::filesystem::path> contentFile(const std::filesystem::path& root, std::string_view relative);

} // namespace tromo::platform
