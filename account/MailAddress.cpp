#include "account/MailAddress.h"

#include "platform/text/TextHelpers.h"

#include <cstddef>

namespace tromo {

using platform::Error;
using platform::Result;

namespace {

constexpr std::size_t kMaxLocalPart = 64;
constexpr std::size_t kMaxLabel = 63;
constexpr std::size_t kMaxAddress = 254;
constexpr std::string_view kAtomSymbols = "!#$%&'*+-/=?^_`{|}~";

Error invalid(std::string detail) {
    return Error::of(Error::Kind::BadData, "not a mail address", std::move(detail));
}

bool isAsciiLetterOrDigit(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isBlank(unsigned char c) {
    return c == ' ' || c == '\t';
}

// A byte of a non-ASCII character. The text is known to be valid UTF-8 by then; the C1 controls
// (U+0080 to U+009F, encoded C2 80 to C2 9F) are caught separately.
bool isNonAscii(unsigned char c) {
    return c >= 0x80;
}

bool isAtomByte(unsigned char c) {
    return isAsciiLetterOrDigit(c) || isNonAscii(c) ||
           (c < 0x80 && kAtomSymbols.find(static_cast<char>(c)) != std::string_view::npos);
}

bool hasControlCharacter(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F)
            return true;
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F)
            return true;
    }
    return false;
}

// Atoms joined by single dots, with no dot at either end.
bool isDotAtom(std::string_view text) {
    if (text.empty() || text.front() == '.' || text.back() == '.')
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '.') {
            if (text[i - 1] == '.')
                return false;
        } else if (!isAtomByte(c)) {
            return false;
        }
    }
    return true;
}

// The length of the quoted string that starts the text (its quotes included), or 0 when it does not
// start with a complete one. Inside: printable characters and blanks, a backslash quoting the next one.
std::size_t quotedStringLength(std::string_view text) {
    if (text.empty() || text.front() != '"')
        return 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"')
            return i + 1;
        if (c == '\\' && ++i == text.size())
            return 0;
    }
    return 0;
}

bool isLocalPart(std::string_view text) {
    if (text.size() > kMaxLocalPart)
        return false;
    if (text.starts_with('"'))
        return quotedStringLength(text) == text.size() && text.size() > 2;
    return isDotAtom(text);
}

bool isDomainLabel(std::string_view label) {
    if (label.empty() || label.size() > kMaxLabel || label.front() == '-' || label.back() == '-')
        return false;
    for (const char ch : label) {
        const auto c = static_cast<unsigned char>(ch);
        if (!isAsciiLetterOrDigit(c) && !isNonAscii(c) && c != '-')
            return false;
    }
    return true;
}

// Printable ASCII but the brackets and the backslash.
bool isDomainLiteral(std::string_view text) {
    if (text.size() < 3 || text.front() != '[' || text.back() != ']')
        return false;
    for (const char ch : text.substr(1, text.size() - 2)) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 33 || c > 126 || c == '[' || c == ']' || c == '\\')
            return false;
    }
    return true;
}

bool isDomain(std::string_view text) {
    if (text.starts_with('['))
        return isDomainLiteral(text);
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        if (!isDomainLabel(text.substr(start, dot == std::string_view::npos ? dot : dot - start)))
            return false;
        if (dot == std::string_view::npos)
            return true;
        start = dot + 1;
    }
}

Result<std::string> readAddress(std::string_view text) {
    if (text.size() > kMaxAddress)
        return invalid("longer than " + std::to_string(kMaxAddress) + " bytes");
    // The "@" that ends the local part: after a quoted local part, the one that follows it, as a
    // quoted string may hold an "@" of its own.
    std::size_t at = std::string_view::npos;
    if (text.starts_with('"')) {
        const std::size_t quoted = quotedStringLength(text);
        if (quoted > 0 && quoted < text.size() && text[quoted] == '@')
            at = quoted;
    } else {
        at = text.find('@');
    }
    if (at == std::string_view::npos || at == 0)
        return invalid("no local part before an @");
    if (!isLocalPart(text.substr(0, at)))
        return invalid("the part before the @ is not a name");
    if (!isDomain(text.substr(at + 1)))
        return invalid("the part after the @ is not a domain");
    return std::string(text);
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// A name before an address in angle brackets: words (atoms, dots or quoted strings) between blanks.
// Quoted words lose their quotes and backslashes.
Result<std::string> readDisplayName(std::string_view text) {
    std::string name;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"') {
            const std::size_t length = quotedStringLength(text.substr(i));
            if (length == 0)
                return invalid("an unfinished quote in the name");
            for (std::size_t k = i + 1; k + 1 < i + length; ++k) {
                if (text[k] == '\\')
                    ++k;
                name += text[k];
            }
            i += length;
        } else if (isAtomByte(c) || c == '.' || isBlank(c)) {
            name += static_cast<char>(c);
            ++i;
        } else {
            return invalid("the name holds a character that needs quotes");
        }
    }
    return name;
}

} // namespace

Result<MailAddress> MailAddress::parse(std::string_view text) {
    if (!platform::text::isValidUtf8(text))
        return invalid("not UTF-8");
    if (hasControlCharacter(text))
        return invalid("a control character");
    const std::string_view mailbox = trimBlanks(text);
    MailAddress parsed;
    std::string_view bare = mailbox;
    if (mailbox.ends_with('>')) {
        const std::size_t open = mailbox.rfind('<');
        if (open == std::string_view::npos)
            return invalid("a closing angle bracket without an opening one");
        auto name = readDisplayName(trimBlanks(mailbox.substr(0, open)));
        if (!name)
            return name.error();
        parsed.displayName = std::move(name).value();
        bare = mailbox.substr(open + 1, mailbox.size() - open - 2);
    }
    auto address = readAddress(bare);
    if (!address)
        return address.error();
    parsed.address = std::move(address).value();
    return parsed;
}

bool isBareMailAddress(std::string_view text) {
    const auto parsed = MailAddress::parse(text);
    return parsed.ok() && parsed->address == text;
}

} // namespace tromo
