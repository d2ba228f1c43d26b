/*
 * Answers screen capture requests with a copy of the window's canvas. Each captureScreen call
 * queues a promise, and frameDrawn, which has to be called once the canvas is complete, reads the
 * pixels once and settles all waiting promises with that picture, or rejects them if it is empty.
 */
#include "platform/desktop/DesktopScreenCapture.h"

#include "platform/desktop/DesktopWindow.h"

namespace tromo::platform {

Picture DesktopScreenCapture::readCanvas() const {
    if (!window_.canvas())
        return {};
    Picture picture = Picture::blank(window_.canvasWidth(), window_.canvasHeight());
    SDL_Renderer* renderer = window_.renderer();
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, window_.canvas());
    // Reads from the current render target, hence the switch around it; a row is four bytes per
    // pixel.
    const bool read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, picture.rgba.data(),
                                           picture.width * 4) == 0;
    SDL_SetRenderTarget(renderer, previous);
    return read ? picture : Picture{};
}

Operation<Picture> DesktopScreenCapture::captureScreen() {
    waiting_.emplace_back();
    return waiting_.back().operation();
}

void DesktopScreenCapture::frameDrawn() {
    if (waiting_.empty())
        return;
    // Emptied before answering, so a capture requested from within an answer waits for the next
    // frame.
    std::vector<Promise<Picture>> answered = std::move(waiting_);
    waiting_.clear();
    Picture screen = readCanvas();
    for (auto& promise : answered) {
        if (screen.isEmpty())
            promise.reject(Error::client("the window's canvas could not be read"));
        else
            promise.resolve(screen);
    }
}

} // namespace tromo::platform
