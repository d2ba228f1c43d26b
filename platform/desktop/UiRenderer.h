#pragma once

#include "platform/desktop/CameraTargets.h"
#include "platform/desktop/FontLibrary.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/desktop/TextureCache.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/ui/UiLayout.h"

#include <SDL2/SDL.h>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

namespace tromo::platform {

class Text;
class Image;
class Dropdown;
class RawImage;
class Texture;
class DesktopViewCapture;

// Draws the UI tree the way the canvases order it (UiDrawItem list: back to front) over the 3D world seen
// by the main camera (SceneRenderer) onto an SDL renderer whose current target is as large as the
// engine's screen, once the cameras that draw into textures have drawn (CameraTargets): images (colours, sprites, fills, rounded
// shapes), text through SDL2_ttf with the rich-text colours and bold, canvas-group alpha, mask clipping,
// and the caret of the focused input field. While it lives, Text measures with its fonts.
class UiRenderer {
public:
    explicit UiRenderer(SDL_Renderer* renderer);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Draws the cameras' texture views, the 3D world and then every visible graphic over it. `time` drives
    // the caret's blink.
    void draw(int screenWidth, int screenHeight, float time);

    // Reads the world layer back between the 3D world and the UI, when the reader asks for it.
    void setViewCapture(DesktopViewCapture* reader) { viewCapture_ = reader; }

    FontLibrary& fonts() { return fonts_; }
    const SceneRenderer& scene() const { return scene_; }

    // Sprite pictures not drawn for kUnusedFrames frames are let go, and no more than the limit are kept:
    // past it the least recently drawn go first.
    static constexpr long kUnusedFrames = 300;
    static constexpr std::size_t kSpriteLimit = 256;
    void setSpriteLimit(std::size_t limit) { spriteLimit_ = limit; }
    std::size_t cachedSprites() const { return sprites_.size(); }

private:
    struct Shape {
        float radius = 0; // canvas units; negative: half the shorter side (a pill)
    };
    struct CachedSprite {
        SDL_Texture* texture = nullptr; // none when the picture did not load; kept so that it is not retried
        long lastUsed = 0;
    };

    void drawImage(const UiDrawItem& item, const Image& image);
    // A run-time texture that holds its pixels (a camera picture) is uploaded when they change and drawn,
    // one a camera draws into shows that camera's view over what lies behind it; any other shows as a
    // dark panel.
    void drawRawImage(const UiDrawItem& item, const RawImage& image);
    void drawText(const UiDrawItem& item, const Text& text, bool caret);
    // The drop-down's own marks: the arrow of its field, pointing down when closed and up when open,
    // and the scroll thumb of its open list when the list holds more than it shows.
    void drawDropdownArrow(const UiDrawItem& item, const Dropdown& dropdown);
    void drawDropdownThumb(const UiDrawItem& item, const Dropdown& dropdown);
    void fillRect(Rect r, Color c);
    void fillRounded(Rect r, float radius, Color c);
    void fillRadial(Rect r, float amount, bool clockwise, Color c);
    SDL_Texture* spriteTexture(const std::string& key, std::optional<Shape>& shape);
    SDL_FRect toSdl(Rect r) const;
    void setClip(const std::optional<Rect>& clip);
    // Lets go of sprite pictures not drawn for a while, and of the least recently drawn past the limit.
    void evictUnusedSprites();

    SDL_Renderer* renderer_;
    FontLibrary fonts_;
    TextureCache textures_;
    SceneRenderer scene_;
    CameraTargets targets_;
    DesktopViewCapture* viewCapture_ = nullptr;
    int screenHeight_ = 0;
    long frame_ = 0;
    std::map<std::string, CachedSprite> sprites_;
    std::size_t spriteLimit_ = kSpriteLimit;
    std::map<std::string, Shape> shapes_;
};

} // namespace tromo::platform
