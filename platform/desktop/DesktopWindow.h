#pragma once

#include "platform/desktop/FrameTimeOverlay.h"
#include "platform/engine/Math.h"

#include <SDL2/SDL.h>
#include <filesystem>
#include <string>

namespace tromo::platform {

class Engine;

// The app's window: a portrait canvas (1080 x 1920 screen pixels, landscape when the app turns the
// screen) drawn into a texture of its own and shown scaled to fit the window, with bars where the
// shapes differ. The mouse is one finger, the wheel scrolls, Esc (and Backspace outside a text field)
// is the back key, and typed text goes to the focused input field; F3 shows the frame times over it. With
// SDL_VIDEODRIVER=offscreen it runs without a display.
class DesktopWindow {
public:
    static constexpr int kPortraitWidth = 1080;
    static constexpr int kPortraitHeight = 1920;

    struct Options {
        std::string title = "Tromo HVL";
        // The window's height on screen; 0 picks one that fits the display.
        int height = 0;
    };

    explicit DesktopWindow(Options options);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    bool isOpen() const { return renderer_ != nullptr; }
    const std::string& error() const { return error_; }
    std::string videoDriver() const;
    SDL_Renderer* renderer() const { return renderer_; }
    // The texture the app is drawn into, at the canvas size; null before the window is open.
    SDL_Texture* canvas() const { return canvas_; }

    // Turns the window's events since the last frame into the engine's input. False once the user has
    // closed the window.
    bool pumpEvents(Engine& engine);
    // Sizes the engine's screen and the canvas to the app's orientation and makes the canvas the target
    // of drawing.
    void beginFrame(Engine& engine);
    // Shows the canvas in the window, the frame-time overlay on top when it is on.
    void present();
    // The canvas as last drawn, as a PNG file.
    bool saveScreenshot(const std::filesystem::path& file);

    int canvasWidth() const { return canvasWidth_; }
    int canvasHeight() const { return canvasHeight_; }
    // A window position (pixels from its top-left corner) as a screen position of the app (pixels of the
    // canvas from its lower-left corner).
    Vector2 toScreen(int windowX, int windowY) const;

    FrameTimeOverlay& frameTimes() { return frameTimes_; }

private:
    SDL_Rect viewport() const;
    void resizeCanvas(int width, int height);
    // Times the frame being shown and draws the overlay onto the canvas, so screenshots carry it too.
    void drawFrameTimes();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* canvas_ = nullptr;
    int canvasWidth_ = kPortraitWidth;
    int canvasHeight_ = kPortraitHeight;
    Vector2 mouse_{};
    bool mouseDown_ = false;
    FrameTimeOverlay frameTimes_;
    std::string error_;
};

} // namespace tromo::platform
