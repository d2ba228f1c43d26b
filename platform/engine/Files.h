#pragma once

#include <filesystem>
#include <string>

#include "platform/engine/Result.h"

namespace tromo::platform {

// The whole content of a file as bytes. A missing file is an error of kind NotFound, one that cannot be
// read of kind Client; the message names the path.
Result<std::string> readFile(const std::filesystem::path& path);

} // namespace tromo::platform
