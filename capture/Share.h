#pragma once

#include "platform/engine/Routine.h"
#include "platform/gif/Picture.h"

#include <functional>
#include <string>

namespace tromo::Utils {

// Sharing from the AR screens: a screenshot of the view without the UI, or a file such as a recorded GIF,
// handed to the platform's share sheet with the app's invitation.
class Share {
public:
    static constexpr const char* SCREENSHOT_FILE = "TromoHVL.jpg";
    static constexpr int SCREENSHOT_QUALITY = 75;
    static constexpr int SCREENSHOT_LIMIT = 1920;

    // Hides every canvas not marked to stay, captures the screen at the end of the frame, writes it
    // (longer side at most 1920) as "TromoHVL.jpg" in the temporary cache folder and shares it; the
    // canvases come back once the sheet has been asked for.
    static platform::Routine TakeScreenshotAndShare(std::function<void()> onSharingDone);
    // Opens the share sheet for the file. The routine ends one frame after the sheet is asked for;
    // `onSharingDone` runs when the sheet reports its result.
    static platform::Routine shareFile(std::string filePath, std::function<void()> onSharingDone);
    // The picture itself when it fits within `limitSize` on both sides (or the limit is not positive),
    // else a copy scaled to fit, keeping the shape: 2400 x 1080 with 1920 gives 1920 x 863.
    static platform::Picture ScaleTexture(const platform::Picture& source, int limitSize);
};

} // namespace tromo::Utils
