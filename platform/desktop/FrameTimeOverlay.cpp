/*
 * Measures the time between shown frames and draws the last, average and worst of the past second
 * as a line of text. frameShown() feeds the samples, figures() sums them up, text() formats them
 * and draw() puts them on the current render target. Sampling does not depend on visibility; only
 * the drawing does.
 */
#include "platform/desktop/FrameTimeOverlay.h"

#include <SDL2/SDL_ttf.h>
#include <algorithm>
#include <cstdio>

namespace tromo::platform {
namespace {

constexpr auto kWindow = std::chrono::seconds(1);
// Canvas pixels: the canvas is 1080 wide, so this reads as small print on the scaled window.
constexpr int kTextPixels = 34;
constexpr int kMargin = 16;

} // namespace

// The first call only sets the starting point, since one time gives no interval. A long pause
// enters as one large sample and stays the worst figure until it is over a second old.
void FrameTimeOverlay::frameShown(Clock::time_point shown) {
    if (lastShown_)
        samples_.push_back({shown, std::chrono::duration<double, std::milli>(shown - *lastShown_).count()});
    lastShown_ = shown;
    while (!samples_.empty() && shown - samples_.front().shown > kWindow)
        samples_.pop_front();
}

// Intervals of 16, 16 and 40 ms give last 40, average 24 and worst 40. The early return also
// avoids dividing by zero.
FrameTimeOverlay::Figures FrameTimeOverlay::figures() const {
    Figures f;
    if (samples_.empty())
        return f;
    f.last = samples_.back().milliseconds;
    for (const Sample& s : samples_) {
        f.average += s.milliseconds;
        f.worst = std::max(f.worst, s.milliseconds);
    }
    f.average /= static_cast<double>(samples_.size());
    return f;
}

std::string FrameTimeOverlay::text() const {
    const Figures f = figures();
    char line[96];
    std::snprintf(line, sizeof line, "frame %.1f ms  avg %.1f ms  worst %.1f ms", f.last, f.average, f.worst);
    return line;
}

void FrameTimeOverlay::draw(SDL_Renderer* renderer, int targetWidth) {
    if (!visible_)
        return;
    // Created on the first visible draw, because building the library walks the font folders.
    if (!fonts_)
        fonts_ = std::make_unique<FontLibrary>();
    TTF_Font* font = fonts_->font("DejaVuSansMono", true, kTextPixels);
    if (!font)
        return;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text().c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface)
        return;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    // Text wider than the target less four margins is squeezed to fit: at 1080 the limit is 1016.
    const SDL_Rect textRect{kMargin * 2, kMargin * 2, std::min(surface->w, targetWidth - kMargin * 4),
                            surface->h};
    SDL_FreeSurface(surface);
    if (!texture)
        return;
    // A dark plate under the figures keeps them readable over any scene.
    const SDL_Rect plate{kMargin, kMargin, textRect.w + kMargin * 2, textRect.h + kMargin * 2};
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 190);
    SDL_RenderFillRect(renderer, &plate);
    SDL_RenderCopy(renderer, texture, nullptr, &textRect);
    SDL_DestroyTexture(texture);
}

} // namespace tromo::platform
