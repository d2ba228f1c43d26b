/*
 * Gives out the world layer on request, one frame behind: takeView() raises a flag and returns
 * whatever picture is held, and worldDrawn() reads the pixels back when it next finds the flag up.
 * The first takeView() after a start or after forget() therefore returns nothing, and a reader
 * gets its picture by asking again later.
 */
#include "platform/desktop/DesktopViewCapture.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tromo::platform {

std::optional<Picture> DesktopViewCapture::takeView() {
    wanted_ = true;
    return std::exchange(held_, std::nullopt);
}

void DesktopViewCapture::forget() {
    wanted_ = false;
    held_.reset();
}

void DesktopViewCapture::worldDrawn(SDL_Renderer* renderer, const SDL_FRect& area) {
    if (!wanted_)
        return;
    // Cleared before the read, so a failed one is not repeated until takeView() asks again.
    wanted_ = false;
    int targetWidth = 0, targetHeight = 0;
    SDL_Texture* target = SDL_GetRenderTarget(renderer);
    if ((target ? SDL_QueryTexture(target, nullptr, nullptr, &targetWidth, &targetHeight)
                : SDL_GetRendererOutputSize(renderer, &targetWidth, &targetHeight)) != 0)
        return;
    // Whole pixels inside the picture, so that no bar's edge comes along.
    const int left = std::clamp(static_cast<int>(std::ceil(area.x)), 0, targetWidth);
    const int top = std::clamp(static_cast<int>(std::ceil(area.y)), 0, targetHeight);
    // The lower bound is left, so the width never goes negative: x 10.4 and w 99.8 give 11 to 110.
    const int right = std::clamp(static_cast<int>(std::floor(area.x + area.w)), left, targetWidth);
    const int bottom = std::clamp(static_cast<int>(std::floor(area.y + area.h)), top, targetHeight);
    const SDL_Rect rect{left, top, right - left, bottom - top};
    if (rect.w <= 0 || rect.h <= 0)
        return;
    Picture layer = Picture::blank(rect.w, rect.h);
    if (SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_RGBA32, layer.rgba.data(), rect.w * 4) == 0)
        held_ = std::move(layer);
}

} // namespace tromo::platform
