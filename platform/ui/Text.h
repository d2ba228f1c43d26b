#pragma once

#include "platform/engine/TypeRegistry.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RichText.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tromo::platform {

// How wide and how high text comes out. The default is a plain deterministic metric (every glyph
// 0.55 of the size wide, lines 1.2 sizes high), good for headless runs; a renderer with real fonts
// installs its own. An empty member keeps the default for that part.
struct TextMeasure {
    // The advance width of the run's text (one line, no "\n") in its style, in canvas units.
    std::function<float(const TextRun& run)> width;
    // The height of a line whose largest glyphs are `size`, before line spacing.
    std::function<float(const std::string& font, int size)> lineHeight;
};

// A label. With richText on, the text may carry style tags (see RichText.h).
class Text : public Graphic {
    TROMO_COMPONENT(Text)
public:
    enum class FontStyle { Normal, Bold, Italic, BoldItalic };
    enum class TextAnchor {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };

    std::string text;
    std::string font; // empty: the default font
    int fontSize = 36;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool richText = true;
    float lineSpacing = 1;

    void setText(std::string value) { text = std::move(value); }

    // The text cut into runs of one style; without rich text, one run of the whole text.
    std::vector<TextRun> runs() const;
    // The text as shown: without the tags that apply.
    std::string plainText() const;
    // The size the text needs without wrapping: its widest line, and its lines stacked.
    float preferredWidth() const;
    float preferredHeight() const;

    static void setMeasure(TextMeasure measure);
    static float defaultGlyphWidth(int size) { return 0.55f * static_cast<float>(size); }
    static float defaultLineHeight(int size) { return 1.2f * static_cast<float>(size); }

private:
    struct Line {
        float width = 0;
        float height = 0;
    };
    std::vector<Line> measureLines() const;
};

} // namespace tromo::platform
