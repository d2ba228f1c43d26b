#pragma once

#include "platform/share/ScreenCapture.h"

#include <vector>

namespace tromo::platform {

class DesktopWindow;

// Screen capture for the window: requests wait for the next frame drawn, which the run hands over with
// frameDrawn() once the UI is on the canvas.
class DesktopScreenCapture final : public ScreenCapture {
public:
    explicit DesktopScreenCapture(DesktopWindow& window) : window_(window) {}
    Operation<Picture> captureScreen() override;
    void frameDrawn();

private:
    Picture readCanvas() const;

    DesktopWindow& window_;
    std::vector<Promise<Picture>> waiting_;
};

} // namespace tromo::platform
