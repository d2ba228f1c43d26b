/*
 * Turns marked-up text into runs of uniform style. tokenize cuts the source into text and
 * well-formed tags, matchTags marks the tags that pair up, and parseRichText walks the tokens with
 * a stack of styles, pushing at a paired opening tag and popping at its closing one. Tags that are
 * malformed or unpaired are kept as visible text, so no input is an error. Tokens are views into
 * the source, which must outlive them; the finished runs own their text.
 */
#include "platform/ui/RichText.h"

#include <cctype>
#include <charconv>

namespace tromo::platform {
namespace {

enum class TagKind { Bold, Italic, Size, Color, Font };

struct Token {
    std::string_view source; // the token as written
    bool isTag = false;
    bool closing = false;
    TagKind kind = TagKind::Bold;
    std::string_view value;
    bool matched = false;
};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts are needed because tolower is undefined for negative char values, which bytes
        // of UTF-8 text can be.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string_view unquote(std::string_view value) {
    // The length test keeps a lone quote character from counting as both opening and closing
    // quote.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::optional<int> parseSize(std::string_view value) {
    int size = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
    // The whole value must be a positive number: "12" passes, while "12px", "0" and "-5" make the
    // tag plain text.
    if (error != std::errc() || end != value.data() + value.size() || size <= 0)
        return std::nullopt;
    return size;
}

// Reads the inside of "<...>" as a tag we know, with a value that makes sense for it.
std::optional<Token> readTag(std::string_view inside) {
    Token token;
    if (inside.starts_with("/")) {
        token.closing = true;
        inside.remove_prefix(1);
    }
    const auto equals = inside.find('=');
    // Without an equals sign, equals is npos and the name is all of inside.
    const std::string_view name = inside.substr(0, equals);
    const bool hasValue = equals != std::string_view::npos;
    if (token.closing && hasValue)
        return std::nullopt;
    if (hasValue)
        token.value = unquote(inside.substr(equals + 1));

    struct Known {
        const char* name;
        TagKind kind;
        bool needsValue;
    };
    constexpr Known known[] = {{"b", TagKind::Bold, false},
                               {"i", TagKind::Italic, false},
                               {"size", TagKind::Size, true},
                               {"color", TagKind::Color, true},
                               {"font", TagKind::Font, true}};
    for (const Known& k : known) {
        if (!equalsIgnoringCase(name, k.name))
            continue;
        // An opening tag must have a value exactly when its kind takes one, so "<b=1>" and
        // "<size>" stay text.
        if (!token.closing && hasValue != k.needsValue)
            return std::nullopt;
        token.kind = k.kind;
        if (!token.closing) {
            // These checks are what lets applyTag dereference the parsed size and colour without
            // testing them; a looser check here would break it.
            if (k.kind == TagKind::Size && !parseSize(token.value))
                return std::nullopt;
            if (k.kind == TagKind::Color && !parseColorValue(token.value))
                return std::nullopt;
            if (k.kind == TagKind::Font && token.value.empty())
                return std::nullopt;
        }
        token.isTag = true;
        return token;
    }
    return std::nullopt;
}

std::vector<Token> tokenize(std::string_view source) {
    std::vector<Token> tokens;
    // textStart marks where the text not yet emitted begins. For "a<b>x</b>" the tokens are "a",
    // "<b>", "x" and "</b>".
    std::size_t textStart = 0, i = 0;
    auto flushText = [&](std::size_t end) {
        if (end > textStart)
            tokens.push_back({source.substr(textStart, end - textStart)});
    };
    while (i < source.size()) {
        if (source[i] != '<') {
            ++i;
            continue;
        }
        const auto close = source.find('>', i + 1);
        // With no ">" ahead, no later "<" can form a tag either, so the rest is flushed as text.
        if (close == std::string_view::npos)
            break;
        if (auto tag = readTag(source.substr(i + 1, close - i - 1))) {
            flushText(i);
            tag->source = source.substr(i, close - i + 1);
            tokens.push_back(*tag);
            i = close + 1;
            textStart = i;
        } else {
            // Moving on by one character, not past the ">", lets "<<b>" yield the text "<" and
            // then the tag "<b>".
            ++i; // a "<" that opens no tag is an ordinary character
        }
    }
    flushText(source.size());
    return tokens;
}

// Pairs each closing tag with the innermost open one of its kind; whatever is left unpaired is text.
void matchTags(std::vector<Token>& tokens) {
    // Indices of opening tags still waiting for a partner. A closing tag is compared with the last
    // of them alone, so in "<b><i>x</b></i>" the "</b>" meets "<i>" and stays text, "</i>" then
    // pairs with "<i>", and "<b>" is left as text.
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        Token& t = tokens[i];
        if (!t.isTag)
            continue;
        if (!t.closing) {
            open.push_back(i);
        } else if (!open.empty() && tokens[open.back()].kind == t.kind) {
            tokens[open.back()].matched = true;
            t.matched = true;
            open.pop_back();
        }
    }
}

void applyTag(TextRun& style, const Token& tag) {
    switch (tag.kind) {
    case TagKind::Bold:
        style.bold = true;
        break;
    case TagKind::Italic:
        style.italic = true;
        break;
    case TagKind::Size:
        style.size = *parseSize(tag.value);
        break;
    case TagKind::Color:
        style.color = *parseColorValue(tag.value);
        break;
    case TagKind::Font:
        style.font = std::string(tag.value);
        break;
    }
}

bool sameStyle(const TextRun& a, const TextRun& b) {
    // The text is left out on purpose of the comparison's use in merging. A style field added to
    // TextRun must be added here too, or runs that differ in it would be joined.
    return a.color == b.color && a.bold == b.bold && a.italic == b.italic && a.size == b.size &&
           a.font == b.font;
}

} // namespace

std::optional<Color> parseColorValue(std::string_view value) {
    if (value.starts_with("#")) return Color::fromHex(value);
    struct Named {
        const char* name;
        unsigned rgb;
    };
    constexpr Named names[] = {
        {"aqua", 0x00ffff},    {"black", 0x000000},    {"blue", 0x0000ff},      {"brown", 0xa52a2a},
        {"cyan", 0x00ffff},    {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff},   {"green", 0x008000},
        {"grey", 0x808080},    {"gray", 0x808080},     {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
        {"magenta", 0xff00ff}, {"maroon", 0x800000},   {"navy", 0x000080},      {"olive", 0x808000},
        {"orange", 0xffa500},  {"purple", 0x800080},   {"red", 0xff0000},       {"silver", 0xc0c0c0},
        {"teal", 0x008080},    {"white", 0xffffff},    {"yellow", 0xffff00},
    };
    for (const Named& n : names) {
        if (equalsIgnoringCase(value, n.name)) {
            // Each byte of rgb becomes a fraction of 255: orange, 0xffa500, gives 1, 165/255 or
            // about 0.65, and 0, with full alpha.
            return Color{static_cast<float>((n.rgb >> 16) & 0xff) / 255.0f,
                         static_cast<float>((n.rgb >> 8) & 0xff) / 255.0f,
                         static_cast<float>(n.rgb & 0xff) / 255.0f, 1.0f};
        }
    }
    return std::nullopt;
}

std::vector<TextRun> parseRichText(std::string_view source, const TextRun& base) {
    std::vector<Token> tokens = tokenize(source);
    matchTags(tokens);

    std::vector<TextRun> runs;
    // The bottom entry is the base style. Paired tags nest and each pop has its push, so the stack
    // never runs empty. The text of its entries stays empty; they carry style alone.
    std::vector<TextRun> styles{base};
    styles.front().text.clear();
    auto append = [&](std::string_view text) {
        if (text.empty())
            return;
        // Neighbours of equal style are joined, so "a</b>b", three tokens with a stray tag, comes
        // out as one run.
        if (!runs.empty() && sameStyle(runs.back(), styles.back())) {
            runs.back().text += text;
        } else {
            runs.push_back(styles.back());
            runs.back().text = std::string(text);
        }
    };
    for (const Token& t : tokens) {
        if (!t.isTag || !t.matched) {
            append(t.source);
        } else if (!t.closing) {
            // The new style starts as a copy of the one around it, so a size tag inside bold text
            // stays bold.
            styles.push_back(styles.back());
            applyTag(styles.back(), t);
        } else {
            styles.pop_back();
        }
    }
    return runs;
}

std::string stripRichText(std::string_view source) {
    std::string plain;
    // The base style does not matter here, as only the text is kept. Unpaired tags remain: "<b>x"
    // comes back unchanged.
    for (const TextRun& run : parseRichText(source, TextRun{}))
        plain += run.text;
    return plain;
}

} // namespace tromo::platform
