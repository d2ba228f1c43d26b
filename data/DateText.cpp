/*
 * Reads a date text by matching it against four regular expressions in turn and copying the
 * captured groups into a Parts. Helpers turn those groups into numbers, a month, a 24-hour clock
 * reading and a zone offset. Each branch ends in build, which checks the ranges and the calendar
 * and gives the UTC instant. The first form that matches decides: when one of its fields is then
 * refused, the result is none and no later form is tried.
 */
#include "data/DateText.h"

#include <array>
#include <cctype>
#include <regex>
#include <string>

namespace tromo::Utils {
namespace {

using namespace std::chrono;

// The local reading as written, before the offset is applied. Month and day start at 0, which
// build refuses, while a zero time is midnight, so a text with a date alone needs no special case.
struct Parts {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
    long micros = 0;
    // Minutes east of UTC.
    int offsetMinutes = 0;
};

// An optional group that took no part in the match gives the fallback. There is no check for
// non-digits or overflow, so pass only short digit groups; the forms hand over at most four
// digits.
int number(const std::ssub_match& m, int fallback = 0) {
    if (!m.matched || m.length() == 0)
        return fallback;
    int value = 0;
    for (char c : m.str())
        value = value * 10 + (c - '0');
    return value;
}

// 1 to 12 for an English month name or its three-letter abbreviation, else 0.
int monthFromName(std::string name) {
    static constexpr std::array<const char*, 12> kMonths = {"january",   "february", "march",    "april",
                                                            "may",       "june",     "july",     "august",
                                                            "september", "october",  "november", "december"};
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.size() < 3)
        return 0;
    for (std::size_t i = 0; i < kMonths.size(); ++i) {
        const std::string full = kMonths[i];
        // "may" is both the full name and the abbreviation; "sept" is a four-letter extra for
        // index 8, September.
        if (name == full || name == full.substr(0, 3) || (name == "sept" && i == 8))
            return static_cast<int>(i) + 1;
    }
    return 0;
}

// Turns a 12-hour clock reading into a 24-hour one; false for an hour outside 1 to 12.
bool applyMeridiem(const std::ssub_match& marker, int& hour) {
    if (!marker.matched)
        return true;
    if (hour < 1 || hour > 12)
        return false;
    const bool pm = std::tolower(static_cast<unsigned char>(marker.str()[0])) == 'p';
    // The remainder makes 12 count as 0 before the afternoon is added: 12 AM gives 0, 12 PM gives
    // 12 and 2 PM gives 14.
    hour = hour % 12 + (pm ? 12 : 0);
    return true;
}

// "Z", "UTC", "GMT", "+02", "+0200", "+02:00"; false for anything else that is not empty.
bool readZone(const std::ssub_match& m, int& offsetMinutes) {
    offsetMinutes = 0;
    if (!m.matched)
        return true;
    std::string zone = m.str();
    while (!zone.empty() && zone.front() == ' ')
        zone.erase(zone.begin());
    if (zone.empty() || zone == "Z" || zone == "z" || zone == "UTC" || zone == "GMT")
        return true;
    if (zone[0] != '+' && zone[0] != '-')
        return false;
    // Dropping the colon lets "+02:00" and "+0200" share one path; two digits alone are whole
    // hours.
    std::string digits;
    for (char c : zone.substr(1)) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            digits += c;
    }
    if (digits.size() != 2 && digits.size() != 4)
        return false;
    const int hours = std::stoi(digits.substr(0, 2));
    const int minutes = digits.size() == 4 ? std::stoi(digits.substr(2, 2)) : 0;
    if (hours > 18 || minutes > 59)
        return false;
    // The sign covers hours and minutes together, so "-05:30" gives -330.
    offsetMinutes = (zone[0] == '-' ? -1 : 1) * (hours * 60 + minutes);
    return true;
}

// Reads the fraction of a second as exactly six digits: "5" is padded to 500000, and "1234567" is
// cut, not rounded, to 123456.
long microsFrom(const std::ssub_match& m) {
    if (!m.matched)
        return 0;
    std::string digits = m.str().substr(0, 6);
    while (digits.size() < 6)
        digits += '0';
    return std::stol(digits);
}

// The one place where ranges are checked, since the forms only count digits and let through a
// month 13 or an hour 99.
std::optional<DateTime> build(const Parts& p) {
    if (p.year < 1 || p.year > 9999)
        return std::nullopt;
    // The calendar type accepts any numbers and ok() judges them together, leap years included:
    // 2024-02-29 passes, 2023-02-29 does not. It must come before sys_days, whose result is
    // unspecified for an invalid date.
    const year_month_day date{year{p.year}, month{static_cast<unsigned>(p.month)},
                              day{static_cast<unsigned>(p.day)}};
    if (!date.ok())
        return std::nullopt;
    // A leap second reads as the last second of its minute.
    if (p.hour > 23 || p.minute > 59 || p.second > 60)
        return std::nullopt;
    const auto local = sys_days{date} + hours{p.hour} + minutes{p.minute} +
                       seconds{p.second == 60 ? 59 : p.second} + microseconds{p.micros};
    // Offsets count east of UTC and so are subtracted: 14:22 at +02:00 is 12:22 UTC. The result
    // may fall on the neighbouring day.
    return local - minutes{p.offsetMinutes};
}

// Each form is compiled once, on first use, and then shared. Group numbers are tied to the
// branches of parseDateTime, so a new capturing group in a pattern shifts the indexes there.
const std::regex& isoForm() {
    static const std::regex form(
        R"(^(\d{4})[-/](\d{1,2})[-/](\d{1,2})(?:[Tt ](\d{1,2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?(\s*(?:[Zz]|UTC|GMT|[+-]\d{2}(?::?\d{2})?))?$)");
    return form;
}
const std::regex& usForm() {
    static const std::regex form(
        R"(^(\d{1,2})/(\d{1,2})/(\d{4})(?:,?\s+(\d{1,2}):(\d{2})(?::(\d{2}))?(?:\s*([AaPp][Mm]))?)?(\s*(?:[Zz]|UTC|GMT))?$)");
    return form;
}
const std::regex& mailForm() {
    static const std::regex form(
        R"(^(?:[A-Za-z]{3,9},?\s+)?(\d{1,2})[\s-]+([A-Za-z]{3,9})[\s-]+(\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?(\s*(?:[Zz]|UTC|GMT|[+-]\d{4}))?$)");
    return form;
}
const std::regex& longForm() {
    static const std::regex form(
        R"(^(?:[A-Za-z]{3,9},?\s+)?([A-Za-z]{3,9})\.?\s+(\d{1,2}),?\s+(\d{4})(?:,?\s+(\d{1,2}):(\d{2})(?::(\d{2}))?(?:\s*([AaPp][Mm]))?)?(\s*(?:[Zz]|UTC|GMT))?$)");
    return form;
}

// The casts matter: std::isspace is undefined for a negative char, which bytes above 127 can be.
std::string trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

} // namespace

std::optional<DateTime> parseDateTime(std::string_view input) {
    // Longer texts are no date of any form below; this also keeps the matcher's work small.
    if (input.size() > 64)
        return std::nullopt;
    // The match results point into this string, so it has to outlive them.
    const std::string text = trimmed(input);
    if (text.empty())
        return std::nullopt;
    std::smatch m;
    Parts p;
    if (std::regex_match(text, m, isoForm())) {
        p.year = number(m[1]);
        p.month = number(m[2]);
        p.day = number(m[3]);
        p.hour = number(m[4]);
        p.minute = number(m[5]);
        p.second = number(m[6]);
        p.micros = microsFrom(m[7]);
        if (!readZone(m[8], p.offsetMinutes))
            return std::nullopt;
        return build(p);
    }
    // Month comes first here: "3/5/2024" is March 5th.
    if (std::regex_match(text, m, usForm())) {
        p.month = number(m[1]);
        p.day = number(m[2]);
        p.year = number(m[3]);
        p.hour = number(m[4]);
        p.minute = number(m[5]);
        p.second = number(m[6]);
        if (!applyMeridiem(m[7], p.hour) || !readZone(m[8], p.offsetMinutes))
            return std::nullopt;
        return build(p);
    }
    // The weekday is matched but not captured, so it is not compared with the date. Any word of
    // three to nine letters fits as a month, hence the check for 0.
    if (std::regex_match(text, m, mailForm())) {
        p.day = number(m[1]);
        p.month = monthFromName(m[2].str());
        p.year = number(m[3]);
        p.hour = number(m[4]);
        p.minute = number(m[5]);
        p.second = number(m[6]);
        if (p.month == 0 || !readZone(m[7], p.offsetMinutes))
            return std::nullopt;
        return build(p);
    }
    if (std::regex_match(text, m, longForm())) {
        p.month = monthFromName(m[1].str());
        p.day = number(m[2]);
        p.year = number(m[3]);
        p.hour = number(m[4]);
        p.minute = number(m[5]);
        p.second = number(m[6]);
        if (p.month == 0 || !applyMeridiem(m[7], p.hour) || !readZone(m[8], p.offsetMinutes))
            return std::nullopt;
        return build(p);
    }
    return std::nullopt;
}

} // namespace tromo::Utils
