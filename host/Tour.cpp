/*
 * Turns the text of a tour into a checked list of steps, so that a misspelt verb or a wrong number
 * of words stops the run before the app does anything. load reads the file and hands it to parse,
 * which sets the name and folder and lets addLines go through the lines. Lines about the whole run
 * are taken there and then; an include calls addLines again on the same Tour, so its steps land in
 * the place of the include. Errors gain the line and the file names on their way out.
 */
#include "host/Tour.h"

#include "platform/engine/Files.h"

#include <array>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>

namespace tromo {

using namespace platform;

namespace {

// The least and most words a step may have: tap takes a path and, if wanted, a limit in seconds,
// hence 1 to 2.
struct Verb {
    std::string_view name;
    std::size_t least, most; // words after the verb
};

// Every step a tour can take; TourRunner carries each of them out.
constexpr std::array kVerbs{
    Verb{"tap", 1, 2},
    Verb{"tap-text", 1, 2},
    Verb{"type", 2, 2},
    Verb{"back", 0, 0},
    Verb{"wait", 1, 1},
    Verb{"wait-scene", 1, 2},
    Verb{"wait-text", 1, 2},
    Verb{"wait-gone", 1, 2},
    Verb{"wait-popup", 1, 2},
    Verb{"expect-scene", 1, 1},
    Verb{"expect-text", 1, 1},
    Verb{"expect-popup", 1, 1},
    Verb{"expect-no-popup", 0, 0},
    Verb{"screenshot", 1, 1},
    Verb{"confirm-signup", 1, 1},
    Verb{"http", 2, 4},
    Verb{"wait-object", 1, 2},
    Verb{"wait-no-object", 1, 2},
    Verb{"wait-file", 1, 2},
    Verb{"set", 2, 2},
    Verb{"drag", 3, 3},
};

// Splits a line into words; none when a quote is left open.
std::optional<std::vector<std::string>> splitWords(std::string_view line) {
    // A quote counts only at the start of a word: a"b c" gives the two words a"b and c". A closing
    // quote ends the word even without a space after it, and "" gives an empty word.
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        std::string word;
        if (line[i] == '\'') {
            // Single quotes keep everything inside as it stands, for JSON bodies full of double quotes.
            const std::size_t close = line.find('\'', i + 1);
            if (close == std::string_view::npos)
                return std::nullopt;
            word = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // A backslash keeps whatever character follows it, so \n gives a plain n. In "a\"
                // the last quote is taken as text, and the line counts as unclosed.
                if (c == '\\' && i < line.size())
                    word += line[i++];
                else
                    word += c;
            }
            if (!closed)
                return std::nullopt;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

Error badLine(int line, const std::string& why) {
    return Error::badData("line " + std::to_string(line) + ": " + why);
}

// A camera picture or scenario named relative to the tour is taken from beside it; a device number stays.
std::string cameraBesideTour(const std::string& source, const std::filesystem::path& folder) {
    // With the folder tours, synthetic:a.json becomes synthetic:tours/a.json and face.png becomes
    // tours/face.png, while 0 and an absolute path keep their meaning.
    constexpr std::string_view kSynthetic = "synthetic:";
    if (std::string_view(source).starts_with(kSynthetic)) {
        const std::filesystem::path file = source.substr(kSynthetic.size());
        return std::string(kSynthetic) + (file.is_absolute() ? file : folder / file).string();
    }
    if (source.empty() || source.find_first_not_of("0123456789") == std::string::npos)
        return source;
    const std::filesystem::path file = source;
    return (file.is_absolute() ? file : folder / file).string();
}

} // namespace

Result<Tour> Tour::load(const std::filesystem::path& file) {
    auto text = readFile(file);
    if (!text.ok())
        return text.error().within("tour " + file.string());
    auto tour = parse(*text, file);
    if (!tour.ok())
        return tour.error().within("tour " + file.string());
    return tour;
}

// The file is not opened here; its path gives the name, the folder and the base for includes. For
// tours/login.txt these are login and tours; a bare login.txt gets the folder "." instead of an
// empty one. The folder must be set before addLines, which resolves the camera against it.
Result<Tour> Tour::parse(std::string_view text, const std::filesystem::path& file) {
    Tour tour;
    tour.name = file.stem().string();
    tour.folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    if (auto added = tour.addLines(text, file, 0); !added.ok())
        return added.error();
    // Lines that only set up the run do not count: a tour of comments, camera and devstack is
    // refused.
    if (tour.steps.empty())
        return Error::badData("no steps");
    return tour;
}

// Appends to this tour as it goes, so after an error the steps before the bad line are already in;
// parse then drops the whole tour.
Result<bool> Tour::addLines(std::string_view text, const std::filesystem::path& file, int depth) {
    Tour& tour = *this;
    const std::string fileName = file.filename().string();
    std::vector<std::string> lines;
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start != std::string_view::npos && text[start] == '[') {
        // Parsed with exceptions off: broken JSON comes back as a discarded value, which is no
        // array and so ends in the error below.
        const auto array = nlohmann::json::parse(text, nullptr, false);
        if (!array.is_array())
            return Error::badData("not a JSON array of lines");
        for (const auto& line : array) {
            if (!line.is_string())
                return Error::badData("a JSON tour holds its steps as strings");
            lines.push_back(line.get<std::string>());
        }
    } else {
        std::istringstream in{std::string(text)};
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Counts blank lines and comments too, to match what an editor shows; in a JSON tour it is
        // the position in the array, from 1.
        const int lineNumber = static_cast<int>(i) + 1;
        std::string_view line = lines[i];
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#')
            continue;
        line.remove_prefix(first);
        auto words = splitWords(line);
        if (!words)
            return badLine(lineNumber, "a quote is not closed");
        // The line is not empty and starts with a non-blank here, so there is at least one word.
        // The verb is copied because the erase removes it from the list.
        const std::string verb = words->front();
        words->erase(words->begin());
        if (verb == "camera") {
            if (words->size() != 1)
                return badLine(lineNumber, "camera takes one source");
            // Resolved from the folder of the main tour even when the line stands in an included
            // file, unlike include, which goes by the including file. A later camera line replaces
            // an earlier one.
            tour.camera = cameraBesideTour(words->front(), tour.folder);
            continue;
        }
        if (verb == "devstack") {
            if (!words->empty())
                return badLine(lineNumber, "devstack takes nothing");
            tour.wantsDevstack = true;
            continue;
        }
        if (verb == "include") {
            // A file that includes itself, however far round, would never end.
            constexpr int kDeepest = 8;
            // The tour itself has depth 0, so a file at depth 7 may still include one at depth 8,
            // and that one may include no more.
            if (words->size() != 1 || depth >= kDeepest)
                return badLine(lineNumber, "include takes one file, at most 8 deep");
            const std::filesystem::path included = file.parent_path() / words->front();
            auto body = readFile(included);
            if (!body.ok())
                return badLine(lineNumber, body.error().describe());
            if (auto added = addLines(*body, included, depth + 1); !added.ok())
                return added.error().within(included.filename().string());
            continue;
        }
        const Verb* known = nullptr;
        for (const Verb& v : kVerbs)
            known = v.name == verb ? &v : known;
        if (!known)
            return badLine(lineNumber, "no such step: " + verb);
        // TourRunner relies on this check: it reads words[1] of type, http, set and drag without
        // looking at the count.
        if (words->size() < known->least || words->size() > known->most)
            return badLine(lineNumber,
                           verb + " takes " + std::to_string(known->least) +
                               (known->most > known->least ? " to " + std::to_string(known->most) : "") +
                               " words");
        tour.steps.push_back({static_cast<int>(tour.steps.size()) + 1, fileName, lineNumber, verb,
                              std::move(*words), std::string(line)});
    }
    return true;
}

} // namespace tromo
