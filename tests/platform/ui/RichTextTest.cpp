/*
 * Checks how markup becomes styled runs of text, and how a Text measures them. A table pairs
 * sources with the runs expected from parseRichText. The second test changes one label step by
 * step and reads its preferred size, which follows at once without a tick.
 */
#include "platform/ui/RichText.h"

#include "platform/engine/Engine.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tromo::platform;

namespace {

// One expected run: its text and style, white at size 20 unless said otherwise.
struct Expected {
    // The table fills these by position, so their order matters: {"y", true, true} is bold and
    // italic.
    std::string text;
    bool bold = false, italic = false;
    int size = 20;
    std::string color = "#FFFFFF";
    std::string font;
};

struct Case {
    const char* source;
    std::vector<Expected> runs;
};

// The colour must be one that parseColorValue understands, as its result is dereferenced at once.
TextRun toRun(const Expected& e) {
    return {e.text, *parseColorValue(e.color), e.bold, e.italic, e.size, e.font};
}

} // namespace

TEST(RichTextTest, ParsesNestedTagsAndKeepsTheRestAsWritten) {
    // In the crossed case the closing b comes while i is still open: the i pair counts, and both b
    // tags stay as text.
    const Case cases[] = {
        {"plain", {{"plain"}}},
        {"a<b>b</b>c", {{"a"}, {"b", true}, {"c"}}},
        {"<b>x<i>y</i></b>", {{"x", true}, {"y", true, true}}},
        {"<color=#FF0000>red</color>", {{"red", false, false, 20, "#FF0000"}}},
        {"<color=#00FF0080>half</color>", {{"half", false, false, 20, "#00FF0080"}}},
        {"<color=orange>o<size=40>O</size></color>!",
         {{"o", false, false, 20, "#FFA500"}, {"O", false, false, 40, "#FFA500"}, {"!"}}},
        {"<font=\"Title\">T</font><font=Body>b</font>",
         {{"T", false, false, 20, "#FFFFFF", "Title"}, {"b", false, false, 20, "#FFFFFF", "Body"}}},
        // Unknown, malformed, unclosed or crossed tags stay as text.
        {"<u>x</u>", {{"<u>x</u>"}}},
        {"<b>open", {{"<b>open"}}},
        {"close</b>", {{"close</b>"}}},
        {"<color=nope>x</color>", {{"<color=nope>x</color>"}}},
        {"<size=0>x</size>", {{"<size=0>x</size>"}}},
        {"<b><i>x</b></i>", {{"<b>"}, {"x</b>", false, true}}},
        {"1 < 2 <b>and</b> 3 > 2", {{"1 < 2 "}, {"and", true}, {" 3 > 2"}}},
        {"", {}},
    };
    TextRun base;
    // Has to match the default size in Expected; the white colour and plain style come from
    // TextRun itself.
    base.size = 20;
    for (const Case& c : cases) {
        std::vector<TextRun> expected;
        for (const Expected& e : c.runs)
            expected.push_back(toRun(e));
        EXPECT_EQ(parseRichText(c.source, base), expected) << c.source;
    }
    EXPECT_EQ(stripRichText("<b>Hi</b> <i>there</i> <u>you</u>"), "Hi there <u>you</u>");
}

TEST(RichTextTest, TextMeasuresItsLinesAndTakesAnotherMeasure) {
    Engine engine;
    GameObject& o = GameObject::Create("Label", nullptr, TransformKind::Rect);
    Text& text = o.AddComponent<Text>();
    text.fontSize = 20;
    text.setText("ab\n<size=40>c</size>de");
    EXPECT_EQ(text.plainText(), "ab\ncde");
    // Line one: 2 glyphs of 11; line two: 22 + 2 x 11, and as high as its largest glyph.
    EXPECT_FLOAT_EQ(text.preferredWidth(), 44);
    EXPECT_FLOAT_EQ(text.preferredHeight(), 24 + 48);
    text.lineSpacing = 0.5f;
    // The spacing scales both lines: (24 + 48) x 0.5.
    EXPECT_FLOAT_EQ(text.preferredHeight(), 36);
    text.richText = false;
    // With markup off the tags are ordinary characters.
    EXPECT_EQ(text.plainText(), text.text);

    text.richText = true;
    text.setText("a\n\n\xC3\xA9"); // an empty line keeps its height; "é" is one glyph
    text.lineSpacing = 1;
    EXPECT_FLOAT_EQ(text.preferredHeight(), 72);
    EXPECT_FLOAT_EQ(text.preferredWidth(), 11);

    // Only a width function is given. The measure is static, not part of this label, so it stays
    // in force until the empty one below puts the default back.
    Text::setMeasure({[](const TextRun& run) { return run.bold ? 100.0f : 10.0f; }, {}});
    text.setText("<b>x</b>y");
    // The bold x counts 100 and the plain y 10.
    EXPECT_FLOAT_EQ(text.preferredWidth(), 110);
    EXPECT_FLOAT_EQ(text.preferredHeight(), 24) << "the default line height stays";
    Text::setMeasure({});
    // Back to 2 glyphs of 11.
    EXPECT_FLOAT_EQ(text.preferredWidth(), 22);
}
