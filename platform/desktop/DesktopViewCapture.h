#pragma once

#include "platform/share/ViewCapture.h"

#include <SDL2/SDL.h>

namespace tromo::platform {

// The world layer of the window: the renderer hands it over with worldDrawn() once the 3D world is on the
// canvas and before the UI goes over it, and the layer is read back then only when a reader asked for it
// since the last time.
class DesktopViewCapture final : public ViewCapture {
public:
    std::optional<Picture> takeView() override;
    void forget() override;

    // `area` is where the camera picture lies on the renderer's current target.
    void worldDrawn(SDL_Renderer* renderer, const SDL_FRect& area);

private:
    bool wanted_ = false;
    std::optional<Picture> held_;
};

} // namespace tromo::platform
