#pragma once

#include "platform/engine/Operation.h"
#include "platform/engine/Result.h"
#include "platform/gif/Picture.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace tromo::platform {

struct GifFileSettings {
    int framesPerSecond = 15;
    // Colours in each frame's palette, 2 to 256.
    int paletteSize = 256;
    // libimagequant's speed, 1 (best) to 10 (fastest).
    int quantizerSpeed = 8;
    // 0 plays the animation for ever; N plays it N extra times; -1 plays it once.
    int repeat = 0;
    // Threads that quantise frames at once; 0 takes the machine's cores.
    int threads = 0;
};

// The delay before frame `index` in hundredths of a second. GIF delays are whole hundredths, so 15 frames a
// second alternate 7, 7, 6 to keep the running time exact.
int gifFrameDelay(int index, int framesPerSecond);

// Writes frames of one size into an animated GIF at `path`. Frames are quantised in parallel (each its own
// palette) and written in order; `progress` (0..1, frames written) is called on the writing thread. The file
// appears under its name only once it is complete: a cancelled or failed write leaves nothing behind.
// Setting `cancel` stops the write at the next frame.
Result<Done> writeGifFile(const std::string& path, const std::vector<Picture>& frames,
                          const GifFileSettings& settings, const std::function<void(float)>& progress = {},
                          const std::atomic<bool>* cancel = nullptr);

} // namespace tromo::platform
