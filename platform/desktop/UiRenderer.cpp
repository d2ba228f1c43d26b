/*
 * Draws one frame of the desktop window through SDL: the render targets, then the scene, then the
 * UI items on top, in the order collectUiDrawList gives them. Each item is clipped and passed to
 * the method for its kind of graphic, which turns rectangles with y growing upwards into SDL's
 * downward ones through toSdl. Sprites are loaded on first use and stamped with the frame that
 * drew them, while text and in-memory pictures come from the shared texture cache. Both caches are
 * trimmed at the end of draw. The constructor also lends the loaded fonts to Text for measuring,
 * and the destructor takes them back.
 */
#include "platform/desktop/UiRenderer.h"

#include "platform/content/Assets.h"
#include "platform/content/ContentCatalogue.h"
#include "platform/desktop/DesktopViewCapture.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/json/JsonFields.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Texture.h"
#include "platform/ui/Text.h"

#include <SDL2/SDL_image.h>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

namespace tromo::platform {
namespace {

// Clamps before scaling, so tints above 1 or below 0 cannot wrap around in the byte. 0.5 gives
// 127.5, which rounds to 128.
Uint8 channel(float v) {
    return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f));
}

SDL_Color sdlColor(Color c) {
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

// One stretch of a laid-out line: text in one style.
struct Segment {
    // The font is kept beside the text because the drawing pass needs it again, for the texture
    // lookup and for the baseline. The width is the measured advance to the next segment.
    std::string text;
    TTF_Font* font = nullptr;
    Color color;
    int width = 0;
};
// A height of 0 means nothing has been placed on the line yet; drawText relies on that to give
// blank lines a height. The ascent is the largest among the line's segments and fixes the shared
// baseline.
struct Line {
    std::vector<Segment> segments;
    int width = 0;
    int height = 0;
    int ascent = 0;
};

// Gives 0 for a missing font, empty text or a failed measurement, so callers can add up widths
// without checking.
int textWidth(TTF_Font* font, const std::string& text) {
    int w = 0, h = 0;
    if (!font || text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0)
        return 0;
    return w;
}

} // namespace

UiRenderer::UiRenderer(SDL_Renderer* renderer)
    : renderer_(renderer), textures_(renderer), scene_(renderer, fonts_, textures_), targets_(renderer) {
    // Blending is the resting state of the renderer. fillRect turns it off for opaque fills and
    // must put it back, since the caret and other translucent fills count on it.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    TextMeasure measure;
    // The callbacks capture this object, so they may not outlive it. Measuring with the same fonts
    // that draw keeps layout and drawing in agreement; a font that cannot be found falls back to
    // the default estimates of Text.
    measure.width = [this](const TextRun& run) {
        TTF_Font* font = fonts_.font(run.font, run.bold, run.size);
        return font ? static_cast<float>(textWidth(font, run.text))
                    : Text::defaultGlyphWidth(run.size) * static_cast<float>(run.text.size());
    };
    measure.lineHeight = [this](const std::string& font, int size) {
        TTF_Font* f = fonts_.font(font, false, size);
        return f ? static_cast<float>(TTF_FontLineSkip(f)) : Text::defaultLineHeight(size);
    };
    if (fonts_.ready())
        Text::setMeasure(std::move(measure));
}

UiRenderer::~UiRenderer() {
    // Takes back the callbacks installed by the constructor, which would otherwise call into a
    // destroyed renderer.
    Text::setMeasure({});
    for (auto& [key, sprite] : sprites_) {
        if (sprite.texture)
            SDL_DestroyTexture(sprite.texture);
    }
}

// Flips the rectangle to SDL's top-left origin. On a screen 720 high, a rectangle at y 100 with
// height 50 has its top edge at 150 from the bottom, so SDL gets y 570. It depends on
// screenHeight_, which draw sets first.
SDL_FRect UiRenderer::toSdl(Rect r) const {
    return {r.x, static_cast<float>(screenHeight_) - (r.y + r.height), r.width, r.height};
}

// No clip means the whole target, so an item without one also clears what the previous item left
// behind.
void UiRenderer::setClip(const std::optional<Rect>& clip) {
    if (!clip) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const SDL_FRect f = toSdl(*clip);
    const SDL_Rect r{static_cast<int>(std::floor(f.x)), static_cast<int>(std::floor(f.y)),
                     static_cast<int>(std::ceil(f.w)), static_cast<int>(std::ceil(f.h))};
    SDL_RenderSetClipRect(renderer_, &r);
}

void UiRenderer::draw(int screenWidth, int screenHeight, float time) {
    // Has to come first: every toSdl call in this frame subtracts from this height.
    screenHeight_ = screenHeight;
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Render targets are filled before the UI pass, because drawRawImage looks up their textures
    // there.
    targets_.draw(scene_);
    scene_.draw(screenWidth, screenHeight);
    // The capture is told before any UI item is drawn, so what the renderer holds at this point is
    // the world without labels and panels.
    if (viewCapture_)
        viewCapture_->worldDrawn(renderer_, scene_.pictureArea());

    // The label of the field being edited gets the caret, blinking twice a second.
    const Text* caretText = nullptr;
    if (Engine* engine = Engine::find(); engine && std::fmod(time, 1.0f) < 0.5f) {
        for (InputField* field : engine->FindObjectsOfType<InputField>()) {
            if (field->isFocused())
                caretText = field->textComponent.get();
        }
    }
    for (const UiDrawItem& item : collectUiDrawList()) {
        if (!item.visible || item.rect.width <= 0 || item.rect.height <= 0)
            continue;
        setClip(item.clip);
        Graphic* graphic = item.graphic;
        // The order of the casts decides which method draws a graphic, and one that is none of the
        // three kinds is skipped. caretText stays null during the dark half of the blink or
        // without a focused field, and then no label matches it.
        if (auto* text = dynamic_cast<Text*>(graphic)) {
            drawText(item, *text, text == caretText);
        } else if (auto* image = dynamic_cast<Image*>(graphic)) {
            drawImage(item, *image);
            // Dropdown marks have no graphic of their own. The arrow goes on top of the image that
            // sits on the dropdown's own object, and the thumb on top of the image of the object
            // its parent dropdown names as its list.
            const GameObject& object = image->gameObject();
            if (const auto* dropdown = object.GetComponent<Dropdown>())
                drawDropdownArrow(item, *dropdown);
            else if (const GameObject* parent = object.parent())
                if (const auto* owner = parent->GetComponent<Dropdown>(); owner && owner->list() == &object)
                    drawDropdownThumb(item, *owner);
        } else if (auto* raw = dynamic_cast<RawImage*>(graphic)) {
            drawRawImage(item, *raw);
        }
    }
    // Lifts the last item's clip so it does not carry over into later drawing. The caches are
    // trimmed only after this, when no item needs its texture any more.
    SDL_RenderSetClipRect(renderer_, nullptr);
    textures_.endFrame();
    evictUnusedSprites();
}

void UiRenderer::fillRect(Rect r, Color c) {
    if (c.a <= 0)
        return;
    const SDL_Color s = sdlColor(c);
    SDL_SetRenderDrawColor(renderer_, s.r, s.g, s.b, s.a);
    const SDL_FRect f = toSdl(r);
    // An opaque fill need not read what lies under it, which the software renderer otherwise does for
    // every pixel: the full-screen backgrounds and panels are most of a frame's pixels.
    const bool opaque = s.a == 255;
    if (opaque)
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRectF(renderer_, &f);
    if (opaque)
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// Builds the shape as a fan of triangles around the centre. The radius is first limited to half
// the shorter side, so a 100 by 40 box asked for radius 30 gets 20 and becomes a pill. Below one
// pixel the corners would not show, and the cheaper plain fill is used.
void UiRenderer::fillRounded(Rect r, float radius, Color c) {
    if (c.a <= 0)
        return;
    radius = std::min({radius, r.width / 2, r.height / 2});
    if (radius < 1) {
        fillRect(r, c);
        return;
    }
    const SDL_FRect f = toSdl(r);
    const SDL_Color colour = sdlColor(c);
    constexpr int kSegments = 10;
    std::vector<SDL_Vertex> vertices;
    vertices.push_back({{f.x + f.w / 2, f.y + f.h / 2}, colour, {0, 0}});
    // Corners run clockwise on screen from the upper right, each with its starting angle in
    // degrees. With y growing downwards, -90 points up and 0 points right, so each quarter turn
    // ends where the next corner's straight edge begins.
    const struct {
        float cx, cy, start;
    } corners[] = {{f.x + f.w - radius, f.y + radius, -90},
                   {f.x + f.w - radius, f.y + f.h - radius, 0},
                   {f.x + radius, f.y + f.h - radius, 90},
                   {f.x + radius, f.y + radius, 180}};
    for (const auto& corner : corners) {
        for (int i = 0; i <= kSegments; ++i) {
            const float a = (corner.start + 90.0f * static_cast<float>(i) / kSegments) * kDeg2Rad;
            vertices.push_back(
                {{corner.cx + radius * std::cos(a), corner.cy + radius * std::sin(a)}, colour, {0, 0}});
        }
    }
    std::vector<int> indices;
    // Vertex 0 is the centre and the rest form the rim: 4 corners of 11 points make 44 rim points
    // and 44 triangles. The last triangle goes back to vertex 1 to close the outline.
    const int rim = static_cast<int>(vertices.size()) - 1;
    for (int i = 1; i <= rim; ++i) {
        indices.push_back(0);
        indices.push_back(i);
        indices.push_back(i == rim ? 1 : i + 1);
    }
    SDL_RenderGeometry(renderer_, nullptr, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

// Draws a pie slice as a triangle fan. The two half extents are used separately, so a rectangle
// that is not square gives a slice of an ellipse.
void UiRenderer::fillRadial(Rect r, float amount, bool clockwise, Color c) {
    if (c.a <= 0 || amount <= 0)
        return;
    const SDL_FRect f = toSdl(r);
    const SDL_Color colour = sdlColor(c);
    const float cx = f.x + f.w / 2, cy = f.y + f.h / 2;
    // The number of steps follows the size of the slice, so the edge stays equally smooth. An
    // amount of 0.25 takes 16 steps over 90 degrees; clockwise, that runs from the top to the
    // right-hand side. Tiny amounts still get two steps.
    const int steps = std::max(2, static_cast<int>(64 * amount));
    std::vector<SDL_Vertex> vertices{{{cx, cy}, colour, {0, 0}}};
    for (int i = 0; i <= steps; ++i) {
        // From the top, as the fill of a progress ring starts there.
        const float turn = amount * static_cast<float>(i) / static_cast<float>(steps) * 360.0f;
        const float a = (clockwise ? turn - 90 : -90 - turn) * kDeg2Rad;
        vertices.push_back({{cx + f.w / 2 * std::cos(a), cy + f.h / 2 * std::sin(a)}, colour, {0, 0}});
    }
    std::vector<int> indices;
    // Unlike the rounded rectangle, the fan is not closed: the last point joins only the centre,
    // which leaves the rest of the circle open.
    for (int i = 1; i < static_cast<int>(vertices.size()) - 1; ++i)
        indices.insert(indices.end(), {0, i, i + 1});
    SDL_RenderGeometry(renderer_, nullptr, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

// Answers in one of three ways: a texture for a picture, null with shape filled in for a drawn
// shape, or null with shape left empty when there is nothing to show. drawImage fills a plain
// rectangle in the last case.
SDL_Texture* UiRenderer::spriteTexture(const std::string& key, std::optional<Shape>& shape) {
    if (auto it = shapes_.find(key); it != shapes_.end()) {
        shape = it->second;
        return nullptr;
    }
    if (auto it = sprites_.find(key); it != sprites_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture;
    }
    SDL_Texture* texture = nullptr;
    ContentCatalogue* content = services().content;
    const ContentEntry* entry = content ? content->find(key) : nullptr;
    if (!entry) {
        Log::warning("sprite " + key + " is not in the content catalogue");
    } else if (entry->path.ends_with(".json")) {
        // A drawn shape rather than a picture: { "shape": "roundedRect", "radius": 24 }.
        const auto text = readFile(content->pathOf(*entry));
        Shape s;
        if (!text) {
            Log::warning("sprite " + key + ": " + text.error().message);
        } else if (auto parsed = parseDocument(*text, entry->path); !parsed.ok()) {
            Log::warning("sprite " + key + ": " + parsed.error().message);
        } else {
            JsonFields fields(parsed.value(), entry->path);
            // Bounds far beyond any canvas keep the corner arithmetic in range; negative means a pill.
            s.radius = static_cast<float>(fields.number("radius", 0, -1e6, 1e6));
            if (!fields.ok())
                Log::warning("sprite " + key + ": " + fields.problem());
        }
        // Stored even when the file could not be read or parsed, so the warning is not repeated
        // each frame. Shapes hold no texture, and evictUnusedSprites leaves them alone.
        shapes_[key] = s;
        shape = s;
        return nullptr;
    } else {
        texture = IMG_LoadTexture(renderer_, content->pathOf(*entry).c_str());
        if (!texture)
            Log::warning("sprite " + key + ": " + IMG_GetError());
    }
    // A failed lookup or load is remembered as a null texture. While the sprite keeps being drawn
    // its stamp stays fresh, so neither the load nor the warning is repeated every frame.
    sprites_[key] = {texture, frame_};
    return texture;
}

// Colour, tint and group alpha are multiplied first and apply to whichever form the image takes. A
// partial fill then shrinks the rectangle, and the result is drawn as a shape, a plain fill or a
// picture.
void UiRenderer::drawImage(const UiDrawItem& item, const Image& image) {
    Color c{image.color.r * image.tint.r, image.color.g * image.tint.g, image.color.b * image.tint.b,
            image.color.a * image.tint.a * item.groupAlpha};
    Rect r = item.rect;
    std::optional<Shape> shape;
    SDL_Texture* texture = image.sprite.empty() ? nullptr : spriteTexture(image.sprite, shape);
    if (image.type == Image::Type::Filled) {
        const float amount = Clamp01(image.fillAmount);
        switch (image.fillMethod) {
        // Origin 1 keeps the far edge in place by moving the start along. With width 200 and
        // amount 0.25, x moves by 150 and the width becomes 50, so the right-hand quarter remains.
        // In the vertical case y grows upwards, so origin 1 keeps the top.
        case Image::FillMethod::Horizontal:
            if (image.fillOrigin == 1)
                r.x += r.width * (1 - amount);
            r.width *= amount;
            break;
        case Image::FillMethod::Vertical:
            if (image.fillOrigin == 1)
                r.y += r.height * (1 - amount);
            r.height *= amount;
            break;
        default:
            fillRadial(r, amount, image.fillClockwise, c);
            return;
        }
    }
    if (shape) {
        const float scale = uiFrame(*image.gameObject().rectTransform()).scale.y;
        // A negative radius means half the shorter side, giving round ends at any size. Other
        // radii are multiplied by the object's scale: 24 at scale 1.5 is 36 pixels.
        const float radius = shape->radius < 0 ? std::min(r.width, r.height) / 2 : shape->radius * scale;
        fillRounded(r, radius, c);
        return;
    }
    if (!texture) {
        fillRect(r, c);
        return;
    }
    if (image.preserveAspect) {
        int w = 0, h = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
        if (w > 0 && h > 0) {
            // The smaller ratio makes the whole picture fit. A 200 by 100 picture in a 100 by 100
            // box gets 0.5, so it is drawn 100 by 50 with 25 left free above and below.
            const float k = std::min(r.width / static_cast<float>(w), r.height / static_cast<float>(h));
            const float nw = static_cast<float>(w) * k, nh = static_cast<float>(h) * k;
            r = {r.x + (r.width - nw) / 2, r.y + (r.height - nh) / 2, nw, nh};
        }
    }
    const SDL_Color s = sdlColor(c);
    // The texture is shared by every image showing this sprite, so its colour and alpha are set
    // before each copy; otherwise the last user's tint would remain.
    SDL_SetTextureColorMod(texture, s.r, s.g, s.b);
    SDL_SetTextureAlphaMod(texture, s.a);
    const SDL_FRect f = toSdl(r);
    SDL_RenderCopyF(renderer_, texture, nullptr, &f);
}

void UiRenderer::drawDropdownArrow(const UiDrawItem& item, const Dropdown& dropdown) {
    const Text* caption = dropdown.captionText.get();
    Color c = caption ? caption->color : Color::white();
    c.a *= item.groupAlpha * (dropdown.IsInteractable() ? 1.0f : 0.5f);
    const SDL_FRect f = toSdl(item.rect);
    // All sizes follow the field's height. A field 40 high gets an arrow 8.8 tall and 17.6 wide,
    // centred 18 in from the right edge.
    const float size = f.h * 0.22f;
    const float cx = f.x + f.w - f.h * 0.45f, cy = f.y + f.h / 2;
    // SDL's y grows downwards: a closed field's arrow has its point below its base.
    const float tip = dropdown.IsExpanded() ? -size / 2 : size / 2;
    const SDL_Color colour = sdlColor(c);
    const SDL_Vertex vertices[] = {{{cx - size, cy - tip}, colour, {0, 0}},
                                   {{cx + size, cy - tip}, colour, {0, 0}},
                                   {{cx, cy + tip}, colour, {0, 0}}};
    SDL_RenderGeometry(renderer_, nullptr, vertices, 3, nullptr, 0);
}

void UiRenderer::drawDropdownThumb(const UiDrawItem& item, const Dropdown& dropdown) {
    if (!dropdown.listScrolls())
        return;
    const float scale = uiFrame(*dropdown.gameObject().rectTransform()).scale.y;
    const float rows = static_cast<float>(std::max(1, dropdown.visibleItems));
    // The thumb covers the same share of the track as the visible rows do of the options: 5 rows
    // out of 20 on a track of 200 give a thumb of 50. At least one row is assumed, so the share
    // does not fall to zero.
    const float shown = std::min(1.0f, rows / static_cast<float>(dropdown.options.size()));
    const Rect r = item.rect;
    const float width = std::max(4.0f, Dropdown::kScrollGutter * 0.4f * scale);
    // Never so short that it cannot be seen, however long the list.
    const float height = std::max(r.height * shown, width * 4);
    // Screen y grows upwards here: the thumb starts at the top of the track.
    const float top = r.y + r.height - (r.height - height) * dropdown.listScrollPosition();
    const Text* caption = dropdown.captionText.get();
    Color c = caption ? caption->color : Color::white();
    c.a *= 0.6f * item.groupAlpha;
    fillRounded({r.x + r.width - Dropdown::kScrollGutter * 0.7f * scale, top - height, width, height},
                width / 2, c);
}

void UiRenderer::evictUnusedSprites() {
    // A long scroll through the roster's pictures would otherwise keep every picture it passed.
    ++frame_;
    const auto dropSprite = [this](std::map<std::string, CachedSprite>::iterator it) {
        if (it->second.texture)
            SDL_DestroyTexture(it->second.texture);
        return sprites_.erase(it);
    };
    // Erasing from a map invalidates only the erased iterator, and dropSprite returns the one
    // after it, so the loop never touches a removed entry.
    for (auto it = sprites_.begin(); it != sprites_.end();)
        it = frame_ - it->second.lastUsed > kUnusedFrames ? dropSprite(it) : std::next(it);
    // The age limit alone does not bound the count during a fast scroll, so beyond spriteLimit_
    // the sprites with the oldest stamps go first.
    while (sprites_.size() > spriteLimit_) {
        const auto older = [](const auto& a, const auto& b) { return a.second.lastUsed < b.second.lastUsed; };
        dropSprite(std::min_element(sprites_.begin(), sprites_.end(), older));
    }
}

void UiRenderer::drawRawImage(const UiDrawItem& item, const RawImage& image) {
    const Color tint = image.color;
    // Textures a camera draws into are looked up first; only when there is none are the picture's
    // own pixels uploaded through the cache.
    SDL_Texture* uploaded = targets_.texture(image.texture.get());
    if (!uploaded)
        uploaded = textures_.pixels(image.texture);
    if (!uploaded) {
        // NOTE: a video before its first picture, or a camera's texture before the camera first drew into
        // it, shows as a dark panel.
        fillRect(item.rect, {tint.r * 0.08f, tint.g * 0.08f, tint.b * 0.1f, tint.a * item.groupAlpha});
        return;
    }
    int width = 0, height = 0;
    SDL_QueryTexture(uploaded, nullptr, nullptr, &width, &height);
    const auto byte = [](float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255)); };
    SDL_SetTextureColorMod(uploaded, byte(tint.r), byte(tint.g), byte(tint.b));
    SDL_SetTextureAlphaMod(uploaded, byte(tint.a * item.groupAlpha));
    SDL_SetTextureBlendMode(uploaded, SDL_BLENDMODE_BLEND);
    // The UV rectangle counts from the texture's lower-left corner; SDL's rows run top down.
    const Rect uv = image.uvRect;
    // Taking both y and height from 1 turns the lower edge into a top row. For the lowest quarter
    // of a texture 400 high, y 0 and height 0.25 give row 300 and 100 rows.
    const SDL_Rect source{static_cast<int>(std::lround(uv.x * static_cast<float>(width))),
                          static_cast<int>(std::lround((1 - uv.y - uv.height) * static_cast<float>(height))),
                          static_cast<int>(std::lround(uv.width * static_cast<float>(width))),
                          static_cast<int>(std::lround(uv.height * static_cast<float>(height)))};
    const SDL_FRect target = toSdl(item.rect);
    SDL_RenderCopyF(renderer_, uploaded, &source, &target);
}

// Works in two passes. The first breaks the runs into lines of segments and measures them; the
// second places the lines by alignment and draws them. The total height must be known before the
// first line can be placed in a middle or lower alignment.
void UiRenderer::drawText(const UiDrawItem& item, const Text& text, bool caret) {
    const RectTransform* rect = text.gameObject().rectTransform();
    if (!rect)
        return;
    const float scale = uiFrame(*rect).scale.y;
    const float alpha = text.tint.a * item.groupAlpha;
    const Rect box = item.rect;
    // The cast drops the fraction, and the extra pixel makes up for it, so a line that just fits
    // is not wrapped: a box 99.6 wide allows 100.
    const int wrapWidth = static_cast<int>(box.width) + 1;

    // Lines of segments, wrapped at spaces when a line would overflow the rectangle.
    std::vector<Line> lines(1);
    const auto fontOf = [&](const TextRun& run) {
        return fonts_.font(run.font, run.bold,
                           static_cast<int>(std::lround(static_cast<float>(run.size) * scale)));
    };
    const auto addPiece = [&](const TextRun& run, TTF_Font* font, const std::string& piece) {
        Line& line = lines.back();
        const int w = textWidth(font, piece);
        // Neighbouring words in one style are joined and measured again as a whole, since kerning
        // can make the joined width differ from the sum. It also means one cached texture for the
        // stretch instead of one per word.
        if (!line.segments.empty() && line.segments.back().font == font &&
            line.segments.back().color == run.color) {
            line.segments.back().text += piece;
            line.segments.back().width = textWidth(font, line.segments.back().text);
        } else {
            line.segments.push_back({piece, font, run.color, w});
        }
        line.width = 0;
        for (const Segment& s : line.segments)
            line.width += s.width;
        line.height = std::max(line.height, TTF_FontLineSkip(font));
        line.ascent = std::max(line.ascent, TTF_FontAscent(font));
    };
    for (const TextRun& run : text.runs()) {
        TTF_Font* font = fontOf(run);
        // Without a font nothing can be measured, so the whole label is left out rather than drawn
        // in part.
        if (!font)
            return;
        std::size_t start = 0;
        // The comparison includes the end so that an empty run, or one ending in a newline, gets a
        // last pass with an empty part. For "a" and a newline, that pass gives the new second line
        // its height.
        while (start <= run.text.size()) {
            const std::size_t newline = run.text.find('\n', start);
            const std::string part =
                run.text.substr(start, newline == std::string::npos ? std::string::npos : newline - start);
            // Words keep the space after them, so a wrapped line ends with its space rather than starting
            // with one.
            std::size_t w = 0;
            while (w < part.size()) {
                std::size_t end = part.find(' ', w);
                end = end == std::string::npos ? part.size() : end + 1;
                const std::string word = part.substr(w, end - w);
                // A word wider than the box stays on a line that is still empty and overflows
                // there; breaking before it would only add a blank line.
                if (lines.back().width > 0 && lines.back().width + textWidth(font, word) > wrapWidth)
                    lines.emplace_back();
                addPiece(run, font, word);
                w = end;
            }
            // A blank line takes the height of the current run's font, so two newlines in a row
            // leave a visible gap.
            if (lines.back().height == 0) {
                lines.back().height = TTF_FontLineSkip(font);
                lines.back().ascent = TTF_FontAscent(font);
            }
            if (newline == std::string::npos)
                break;
            lines.emplace_back();
            start = newline + 1;
        }
    }
    // Reached with no height when the text has no runs. The label's own font then supplies one, so
    // the caret in an empty field still has a size.
    if (lines.back().height == 0) {
        if (TTF_Font* font = fonts_.font(
                text.font, false, static_cast<int>(std::lround(static_cast<float>(text.fontSize) * scale)))) {
            lines.back().height = TTF_FontLineSkip(font);
            lines.back().ascent = TTF_FontAscent(font);
        }
    }
    float total = 0;
    for (const Line& line : lines)
        total += static_cast<float>(line.height) * text.lineSpacing;

    // The alignment counts row by row through a grid of three by three: 5 gives column 2 and row
    // 1, which is right and middle.
    const int anchor = static_cast<int>(text.alignment);
    const int column = anchor % 3, row = anchor / 3; // 0 left/upper, 1 centre/middle, 2 right/lower
    const SDL_FRect frame = toSdl(box);
    float y = frame.y;
    if (row == 1)
        y += (frame.h - total) / 2;
    if (row == 2)
        y += frame.h - total;
    float caretX = frame.x, caretY = y;
    int caretHeight = lines.back().height;
    for (const Line& line : lines) {
        float x = frame.x;
        if (column == 1)
            x += (frame.w - static_cast<float>(line.width)) / 2;
        if (column == 2)
            x += frame.w - static_cast<float>(line.width);
        // Overwritten on each line, so after the loop the caret stands at the end of the last one.
        // On an empty line it stays where the alignment puts the line's start.
        caretX = x;
        caretY = y;
        for (const Segment& segment : line.segments) {
            if (segment.text.empty())
                continue;
            const TextureCache::Text* cached = textures_.text(segment.font, segment.text);
            if (!cached)
                continue;
            const SDL_Color c =
                sdlColor({segment.color.r, segment.color.g, segment.color.b, segment.color.a * alpha});
            // One white texture serves every label with the same font and words, so the colour is
            // set before each copy.
            SDL_SetTextureColorMod(cached->texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(cached->texture, c.a);
            // Segments of different sizes share the line's baseline.
            const float top = y + static_cast<float>(line.ascent - TTF_FontAscent(segment.font));
            const SDL_FRect dst{x, top, static_cast<float>(cached->width),
                                static_cast<float>(cached->height)};
            SDL_RenderCopyF(renderer_, cached->texture, nullptr, &dst);
            // Advances by the width measured during layout, which is also what the line's
            // alignment was worked out from.
            x += static_cast<float>(segment.width);
        }
        caretX = x;
        caretHeight = line.height;
        y += static_cast<float>(line.height) * text.lineSpacing;
    }
    if (caret) {
        const SDL_Color c = sdlColor({text.color.r, text.color.g, text.color.b, text.color.a * alpha});
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        // The bar covers the middle 80 percent of the line: at height 30 it starts 3 down and is
        // 24 tall. Its thickness grows with the scale but is at least 2 pixels.
        const SDL_FRect bar{caretX + 2, caretY + static_cast<float>(caretHeight) * 0.1f,
                            std::max(2.0f, 3 * scale), static_cast<float>(caretHeight) * 0.8f};
        SDL_RenderFillRectF(renderer_, &bar);
    }
}

} // namespace tromo::platform
