/*
 * Opens an SDL window with a renderer, turns SDL events into queued engine input and shows a
 * fixed-size canvas texture scaled into the window. A frame runs in the order pumpEvents(),
 * beginFrame(), the app's drawing, present(), because beginFrame() makes the canvas the render
 * target and present() leaves the window as the target. The canvas size is shared state:
 * viewport() derives the picture's place from it, and toScreen() inverts that placement for the
 * mouse. Changing the orientation replaces the canvas, so a texture pointer taken earlier must not
 * be kept across beginFrame().
 */
#include "platform/desktop/DesktopWindow.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"

#include <SDL2/SDL_image.h>
#include <algorithm>
#include <cmath>
#include <optional>

namespace tromo::platform {
namespace {

// Screen pixels of scrolling per notch of the wheel: the lists scroll by layout units, and one unit a
// notch would barely move them.
constexpr float kWheelStep = 60;

// Follows the selection to its input field; with no event system, no selection or no such
// component the answer is false.
bool editingText() {
    EventSystem* events = EventSystem::current();
    GameObject* selected = events ? events->currentSelectedGameObject() : nullptr;
    InputField* field = selected ? selected->GetComponent<InputField>() : nullptr;
    return field && field->isFocused();
}

// Keys that reach the app as they are, with no meaning of the window's own.
std::optional<KeyCode> plainKey(SDL_Keycode key) {
    // While text input is on, typed letters also arrive as SDL_TEXTINPUT, so W, A, S and D reach
    // the input both as keys and as text. A key not listed gives nullopt, and pumpEvents() drops
    // it.
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::Return;
    case SDLK_TAB:
        return KeyCode::Tab;
    case SDLK_LEFT:
        return KeyCode::Left;
    case SDLK_RIGHT:
        return KeyCode::Right;
    case SDLK_UP:
        return KeyCode::Up;
    case SDLK_DOWN:
        return KeyCode::Down;
    case SDLK_w:
        return KeyCode::W;
    case SDLK_a:
        return KeyCode::A;
    case SDLK_s:
        return KeyCode::S;
    case SDLK_d:
        return KeyCode::D;
    default:
        return std::nullopt;
    }
}

} // namespace

// Failure does not throw: the constructor returns early with error_ set and renderer_ null, which
// is what isOpen() tests. Callers must check that before drawing.
DesktopWindow::DesktopWindow(Options options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = std::string("no video: ") + SDL_GetError();
        return;
    }
    IMG_Init(IMG_INIT_PNG);
    int height = options.height;
    if (height <= 0) {
        // Preset in case the display cannot be queried; its height of 1000 gives a window 900
        // high.
        SDL_Rect usable{0, 0, 1280, 1000};
        SDL_GetDisplayUsableBounds(0, &usable);
        height = std::clamp(usable.h * 9 / 10, 480, 1000);
    }
    // Multiplying before dividing keeps the integer arithmetic from collapsing to zero: 900 * 1080
    // / 1920 is 506.
    const int width = height * kPortraitWidth / kPortraitHeight;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        error_ = std::string("no window: ") + SDL_GetError();
        return;
    }
    // Both attempts ask for target textures, since the app draws into the canvas and not straight
    // into the window.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_)
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_) {
        error_ = std::string("no renderer: ") + SDL_GetError();
        return;
    }
    // SDL reads this hint when a texture is created, so it has to be set before resizeCanvas()
    // makes the canvas.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    resizeCanvas(kPortraitWidth, kPortraitHeight);
    SDL_StartTextInput();
}

// The order matters: destroying a renderer also frees its textures, so the canvas goes first, then
// the renderer, then the window it draws to.
DesktopWindow::~DesktopWindow() {
    if (canvas_)
        SDL_DestroyTexture(canvas_);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_)
        SDL_DestroyWindow(window_);
    IMG_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string DesktopWindow::videoDriver() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver ? driver : "";
}

// Does nothing when the size is unchanged, so the picture survives; otherwise the new texture
// starts without the old contents.
void DesktopWindow::resizeCanvas(int width, int height) {
    if (canvas_ && width == canvasWidth_ && height == canvasHeight_)
        return;
    if (canvas_)
        SDL_DestroyTexture(canvas_);
    canvasWidth_ = width;
    canvasHeight_ = height;
    canvas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!canvas_)
        Log::error(std::string("desktop: no canvas texture: ") + SDL_GetError());
}

// The smaller of the two ratios makes the whole canvas fit, and halving the remainder centres it.
// A 1080 x 1920 canvas in a 1000 x 960 output gets k = 0.5, so 540 x 960 at x = 230, y = 0.
SDL_Rect DesktopWindow::viewport() const {
    int w = 1, h = 1;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const float k = std::min(static_cast<float>(w) / static_cast<float>(canvasWidth_),
                             static_cast<float>(h) / static_cast<float>(canvasHeight_));
    const int vw = static_cast<int>(std::lround(static_cast<float>(canvasWidth_) * k));
    const int vh = static_cast<int>(std::lround(static_cast<float>(canvasHeight_) * k));
    return {(w - vw) / 2, (h - vh) / 2, vw, vh};
}

// Goes from window points to renderer pixels, then to canvas pixels. In a 500 x 480 window with a
// 1000 x 960 output, the point (250, 240) becomes pixel (500, 480), and with the viewport at x =
// 230 and 540 wide that is canvas x = 540, y = 960. Points on the bars are not clamped and fall
// outside the canvas range.
Vector2 DesktopWindow::toScreen(int windowX, int windowY) const {
    // Window coordinates are in window points; on a high-density display the renderer has more pixels.
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    const float px = static_cast<float>(windowX) * static_cast<float>(ow) / static_cast<float>(ww);
    const float py = static_cast<float>(windowY) * static_cast<float>(oh) / static_cast<float>(wh);
    const SDL_Rect v = viewport();
    const float x = (px - static_cast<float>(v.x)) * static_cast<float>(canvasWidth_) /
                    static_cast<float>(std::max(1, v.w));
    const float y = (py - static_cast<float>(v.y)) * static_cast<float>(canvasHeight_) /
                    static_cast<float>(std::max(1, v.h));
    // SDL counts y downwards from the top, the app upwards from the bottom.
    return {x, static_cast<float>(canvasHeight_) - y};
}

bool DesktopWindow::pumpEvents(Engine& engine) {
    Input& input = engine.input();
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            // The loop goes on after a quit, so events queued behind it still reach the input.
            open = false;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_RIGHT)
                input.queueKey(KeyCode::MouseRight, true);
            if (e.button.button != SDL_BUTTON_LEFT)
                break;
            mouse_ = toScreen(e.button.x, e.button.y);
            mouseDown_ = true;
            input.queuePointer({0, mouse_, PointerPhase::Down});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_RIGHT)
                input.queueKey(KeyCode::MouseRight, false);
            // A release counts only after a press seen here, so the engine gets no Up without a
            // Down.
            if (e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
                break;
            mouse_ = toScreen(e.button.x, e.button.y);
            mouseDown_ = false;
            input.queuePointer({0, mouse_, PointerPhase::Up});
            break;
        case SDL_MOUSEMOTION:
            // Motion is queued with or without a button held, and mouse_ is kept because wheel
            // events take their position from it.
            mouse_ = toScreen(e.motion.x, e.motion.y);
            input.queuePointer({0, mouse_, PointerPhase::Move});
            break;
        case SDL_MOUSEWHEEL: {
            // SDL marks reversed ("natural") scrolling as flipped; the sign undoes it, so the
            // wheel acts the same under either setting.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            input.queueScroll(mouse_,
                              {e.wheel.preciseX * kWheelStep * flip, e.wheel.preciseY * kWheelStep * flip});
            break;
        }
        case SDL_TEXTINPUT:
            input.queueText(e.text.text);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            // Repeats are dropped so that a held key counts as one press; Backspace is excepted
            // for deleting text.
            if (down && e.key.repeat && e.key.keysym.sym != SDLK_BACKSPACE)
                break;
            switch (e.key.keysym.sym) {
            case SDLK_ESCAPE:
                input.queueKey(KeyCode::Escape, down);
                break;
            case SDLK_BACKSPACE:
                if (down && e.key.repeat) {
                    // A held key deletes on: each repeat is a fresh press for the text field.
                    input.queueKey(KeyCode::Backspace, false);
                    input.queueKey(KeyCode::Backspace, true);
                    break;
                }
                // The Escape release below goes out even while a field is being edited. If focus
                // moved into a field between press and release, Escape would otherwise stay down.
                input.queueKey(KeyCode::Backspace, down);
                // Outside a text field Backspace is the phone's back key.
                if (!down || !editingText())
                    input.queueKey(KeyCode::Escape, down);
                break;
            case SDLK_F3:
                if (down)
                    frameTimes_.toggle();
                break;
            default:
                if (const auto key = plainKey(e.key.keysym.sym))
                    input.queueKey(*key, down);
                break;
            }
            break;
        }
        default:
            break;
        }
    }
    return open;
}

void DesktopWindow::beginFrame(Engine& engine) {
    const ScreenOrientation orientation = engine.screen().orientation;
    const bool landscape =
        orientation == ScreenOrientation::LandscapeLeft || orientation == ScreenOrientation::LandscapeRight;
    const int width = landscape ? kPortraitHeight : kPortraitWidth;
    const int height = landscape ? kPortraitWidth : kPortraitHeight;
    if (width != canvasWidth_ || height != canvasHeight_) {
        // Turn the window with the app, keeping its size on the desk.
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        // Swaps the sides only when the window's shape disagrees with the app's, so 506 x 900
        // becomes 900 x 506, while a window the user has already made wide is left alone.
        if ((ww > wh) != landscape)
            SDL_SetWindowSize(window_, wh, ww);
        resizeCanvas(width, height);
    }
    engine.screen().width = width;
    engine.screen().height = height;
    SDL_SetRenderTarget(renderer_, canvas_);
}

void DesktopWindow::drawFrameTimes() {
    // Timed even while the overlay is hidden, so the figures are current as soon as it is switched
    // on.
    frameTimes_.frameShown(FrameTimeOverlay::Clock::now());
    SDL_SetRenderTarget(renderer_, canvas_);
    frameTimes_.draw(renderer_, canvasWidth_);
}

void DesktopWindow::present() {
    drawFrameTimes();
    SDL_SetRenderTarget(renderer_, nullptr);
    // This colour is what shows as the bars around the canvas.
    SDL_SetRenderDrawColor(renderer_, 12, 14, 18, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect v = viewport();
    SDL_RenderCopy(renderer_, canvas_, nullptr, &v);
    SDL_RenderPresent(renderer_);
}

bool DesktopWindow::saveScreenshot(const std::filesystem::path& file) {
    if (!canvas_)
        return false;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, canvasWidth_, canvasHeight_, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return false;
    SDL_SetRenderTarget(renderer_, canvas_);
    // SDL reads from the current render target, so the canvas must be bound until this call is
    // done. The image has the canvas size, whatever the window's scale.
    const bool read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels,
                                           surface->pitch) == 0;
    SDL_SetRenderTarget(renderer_, nullptr);
    const bool saved = read && IMG_SavePNG(surface, file.c_str()) == 0;
    if (!saved)
        Log::error("screenshot: cannot write " + file.string() + ": " +
                   (read ? IMG_GetError() : SDL_GetError()));
    SDL_FreeSurface(surface);
    return saved;
}

} // namespace tromo::platform
