#pragma once

#include "platform/engine/Operation.h"
#include "platform/engine/Result.h"
#include "platform/gif/Picture.h"

#include <string>

namespace tromo::platform {

// Encodes the picture as a baseline JPEG at `quality` (1..100) into `path`, replacing what was there.
Result<Done> writeJpegFile(const std::string& path, const Picture& picture, int quality);

} // namespace tromo::platform
