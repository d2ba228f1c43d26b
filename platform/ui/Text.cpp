/*
 * Cuts a label's text into styled runs and works out the size it needs without wrapping. Both
 * plainText and measureLines build on runs(), and the preferred sizes are the widest line and the
 * sum of line heights. Nothing is cached, so each call works from the current fields. The metrics
 * are shared by all labels, and setMeasure replaces them for every one.
 */
#include "platform/ui/Text.h"

#include "platform/ui/Utf8.h"

#include <algorithm>

namespace tromo::platform {
namespace {

TextMeasure& installedMeasure() {
    static TextMeasure measure;
    return measure;
}

float runWidth(const TextRun& run) {
    // Each part of the measure falls back on its own. By default, three characters at size 20 are
    // 3 * 11 = 33 wide.
    if (auto& width = installedMeasure().width)
        return width(run);
    return Text::defaultGlyphWidth(run.size) * static_cast<float>(utf8Length(run.text));
}

float lineHeightOf(const std::string& font, int size) {
    if (auto& height = installedMeasure().lineHeight)
        return height(font, size);
    return Text::defaultLineHeight(size);
}

} // namespace

void Text::setMeasure(TextMeasure measure) {
    installedMeasure() = std::move(measure);
}

std::vector<TextRun> Text::runs() const {
    TextRun base;
    base.color = color;
    base.bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldItalic;
    base.italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldItalic;
    base.size = fontSize;
    base.font = font;
    if (richText)
        return parseRichText(text, base);
    if (text.empty())
        return {};
    base.text = text;
    return {base};
}

std::string Text::plainText() const {
    if (!richText)
        return text;
    std::string plain;
    for (const TextRun& run : runs())
        plain += run.text;
    return plain;
}

// With the default measure and size 20, "ab\n\ncd" gives three lines, each 24 high and 22, 0 and
// 22 wide. A trailing newline adds an empty line in the same way.
std::vector<Text::Line> Text::measureLines() const {
    std::vector<Line> lines;
    if (text.empty())
        return lines;
    // A line is as high as its largest glyphs; an empty line is as high as the base size.
    int largest = 0;
    float width = 0;
    const std::string* lineFont = &font;
    auto endLine = [&] {
        const int size = largest > 0 ? largest : fontSize;
        lines.push_back({width, lineHeightOf(*lineFont, size) * lineSpacing});
        largest = 0;
        width = 0;
        lineFont = &font;
    };
    // Must stay alive until the last endLine, because lineFont may point into one of these runs.
    const std::vector<TextRun> all = runs();
    for (const TextRun& run : all) {
        std::string_view rest = run.text;
        while (true) {
            const auto newline = rest.find('\n');
            const std::string_view piece = rest.substr(0, newline);
            if (!piece.empty()) {
                TextRun part = run;
                part.text = std::string(piece);
                width += runWidth(part);
                // Only a strictly larger size takes over, so among equal sizes the first run's
                // font sets the line height.
                if (run.size > largest) {
                    largest = run.size;
                    lineFont = &run.font;
                }
            }
            if (newline == std::string_view::npos)
                break;
            endLine();
            rest.remove_prefix(newline + 1);
        }
    }
    // The last line has no newline to close it.
    endLine();
    return lines;
}

float Text::preferredWidth() const {
    float widest = 0;
    for (const Line& line : measureLines())
        widest = std::max(widest, line.width);
    return widest;
}

float Text::preferredHeight() const {
    float height = 0;
    for (const Line& line : measureLines())
        height += line.height;
    return height;
}

} // namespace tromo::platform
