/*
 * Checks the mapping between C++ records and JSON in both directions, using two record types that
 * cover the supported kinds of member. A table of inputs drives the loading tests: each case gives
 * the text, what should differ from a default record, and the exact report lines. The rule running
 * through them is that a bad member keeps its default and adds a line, while malformed text or a
 * top level of the wrong kind gives no record at all. The remaining tests cover round trips,
 * written output and those outright failures.
 */
#include "platform/json/JsonMapper.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace tromo::platform {
namespace {

using namespace std::string_literals;

// The values are neither zero-based nor consecutive, so a mapper that used the position of a name
// instead of its integer value would fail.
enum class Mode { Low = 1, High = 5 };

// The defaults are unusual on purpose: -1 and "none" show that a member was left alone, where 0 or
// empty text could also come from a wrongly cleared one.
struct Tile {
    int Level = -1;
    std::string Label = "none";

    friend bool operator==(const Tile&, const Tile&) = default;
};
// Names the members to be mapped. A member added to the struct but not here would still be
// compared by ==, yet neither loaded nor written.
TROMO_JSON_RECORD(Tile, Level, Label)

struct Board {
    std::string Name = "default";
    int Count = 7;
    long long Big = 0;
    bool Enabled = true;
    float Ratio = 0.5f;
    double Precise = 0.25;
    Mode Speed = Mode::Low;
    Tile Main;
    // Empty means missing or null in the text. A present but empty object gives a Tile with its
    // defaults instead.
    std::optional<Tile> Focus;
    std::vector<Tile> Tiles;
    std::vector<int> Numbers;
    std::map<std::string, int> Scores;
    std::optional<std::vector<std::string>> Mods;
    // Holds whatever JSON the text has here without converting it. The default is JSON null.
    nlohmann::json Extra;

    friend bool operator==(const Board&, const Board&) = default;
};
// The order of the names is also the order of the report lines: text giving Count, Ratio and
// Enabled is reported as Count, Enabled, Ratio.
TROMO_JSON_RECORD(Board, Name, Count, Big, Enabled, Ratio, Precise, Speed, Main, Focus, Tiles, Numbers,
                  Scores, Mods, Extra);

// Failures show the board as JSON, which reads far better than its bytes.
[[maybe_unused]] void PrintTo(const Board& board, std::ostream* out) { *out << toJsonText(board, 2); }

// One row of the loading table. A null function in expected means the result equals a default
// board, and an empty report means nothing was rejected.
struct MappingCase {
    // Becomes part of the test's name, so it has to be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    const char* text;
    std::function<void(Board&)> expected; // What differs from a default board.
    std::vector<std::string> report;
};

const MappingCase MAPPING_CASES[] = {
    {"MissingMembersKeepDefaults", "{}", nullptr, {}},
    {"NullKeepsDefaults",
     R"({"Name": null, "Count": null, "Main": null, "Focus": null, "Tiles": null, "Mods": null})",
     nullptr,
     {}},
    {"NamesMatchExactlyAndUnknownMembersAreIgnored",
     R"({"name": "lower", "COUNT": 3, "Name ": "spaced", "Other": {"Name": "deep"}})",
     nullptr,
     {}},
    {"NumbersBecomeText", R"({"Name": 42, "Mods": [-7, 2.5, 0.1, "text"]})",
     [](Board& b) {
         b.Name = "42";
         b.Mods = {{"-7", "2.5", "0.1", "text"}};
     },
     {}},
    {"IntegralFloatsAreIntegersAndIntegersAreFloats",
     R"({"Count": 3.0, "Big": 1e15, "Ratio": 2, "Precise": -4})",
     [](Board& b) {
         b.Count = 3;
         // The text has 1e15, which the parser holds as a floating-point value. It is whole and in
         // range, so it is accepted as an integer.
         b.Big = 1'000'000'000'000'000;
         b.Ratio = 2.0f;
         b.Precise = -4.0;
     },
     {}},
    {"NumericTextIsNotANumber", R"({"Count": "12", "Ratio": "0.5", "Enabled": "true"})", nullptr,
     {"Count: expected integer, found text", "Enabled: expected boolean, found text",
      "Ratio: expected number, found text"}},
    {"WrongKindKeepsThatFieldOnly",
     R"({"Name": true, "Count": 2.5, "Big": 3000000000, "Enabled": 1, "Ratio": 1e300, "Precise": 0.75,
         "Main": 3, "Numbers": {}, "Scores": [], "Speed": "High", "Extra": [1]})",
     [](Board& b) {
         // 3000000000 is past the range of int but fits long long, so it loads here. The range
         // case further down rejects the same number for Count.
         b.Big = 3'000'000'000;
         b.Precise = 0.75;
         b.Extra = nlohmann::json::array({1});
     },
     {"Name: expected text, found boolean", "Count: expected integer, found 2.5",
      "Enabled: expected boolean, found 1", "Ratio: expected number within range, found 1e+300",
      "Speed: expected integer, found text", "Main: expected object, found 3",
      "Numbers: expected array, found object", "Scores: expected object, found array"}},
    {"IntegerOutOfRangeIsTheWrongKind", R"({"Count": 3000000000, "Numbers": [2147483647, -2147483649]})",
     [](Board& b) { b.Numbers = {2147483647}; },
     {"Count: expected integer, found 3000000000", "Numbers[1]: expected integer, found -2147483649"}},
    {"EnumsAreTheirIntegerValue", R"({"Speed": 5})", [](Board& b) { b.Speed = Mode::High; }, {}},
    {"NestedRecordsLoadMemberByMember",
     R"({"Main": {"Level": 4, "Label": "top", "Junk": 1}, "Focus": {"Level": "high", "Label": "kept"}})",
     [](Board& b) {
         b.Main = {4, "top"};
         // A bad Level does not cost the whole optional: Focus is filled, Level keeps its default
         // -1 and Label is loaded.
         b.Focus = Tile{-1, "kept"};
     },
     {"Focus.Level: expected integer, found text"}},
    {"BrokenArrayElementsAreSkipped",
     R"({"Tiles": [{"Level": 1}, 5, {"Level": "x", "Label": "kept"}, null, {"Level": 3}],
         "Numbers": [1, "2", 3, null, 4.0, 4.5]})",
     [](Board& b) {
         // Five elements go in and three come out. The object with a bad Level stays with its
         // default, while 5 and null are dropped. The report counts positions in the input, so the
         // null is Tiles[3] although fewer elements were kept before it.
         b.Tiles = {{1, "none"}, {-1, "kept"}, {3, "none"}};
         // 4.0 is whole and becomes 4, while 4.5 is rejected. A null element is reported, whereas
         // a null member just keeps its default.
         b.Numbers = {1, 3, 4};
     },
     {"Tiles[1]: expected object, found 5", "Tiles[2].Level: expected integer, found text",
      "Tiles[3]: expected object, found null", "Numbers[1]: expected integer, found text",
      "Numbers[3]: expected integer, found null", "Numbers[5]: expected integer, found 4.5"}},
    {"BrokenMapValuesAreSkipped", R"({"Scores": {"alice": 3, "bob": "x", "carol": 5.0}})",
     [](Board& b) { b.Scores = {{"alice", 3}, {"carol", 5}}; }, {"Scores.bob: expected integer, found text"}},
    {"OptionalsTellEmptyFromMissing", R"({"Mods": [], "Focus": {}})",
     [](Board& b) {
         // The type has to be spelled out: assigning plain {} to an optional would empty it, the
         // very state this case must tell apart from an empty list.
         b.Mods = std::vector<std::string>{};
         b.Focus = Tile{};
     },
     {}},
    {"OptionalOfTheWrongKindStaysEmpty", R"({"Mods": "a", "Focus": [1]})", nullptr,
     {"Focus: expected object, found array", "Mods: expected array, found text"}},
    {"RawJsonIsKeptAsItIs", R"({"Extra": {"any": [1, "two", null, {"x": false}]}})",
     [](Board& b) { b.Extra = nlohmann::json::parse(R"({"any": [1, "two", null, {"x": false}]})"); }, {}},
};

[[maybe_unused]] void PrintTo(const MappingCase& c, std::ostream* out) { *out << c.name; }

class JsonMappingTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(JsonMappingTest, LoadsFieldByField) {
    const MappingCase& c = GetParam();
    JsonReport report;
    const std::optional<Board> board = parseRecord<Board>(c.text, &report);
    // The report may be empty, so its first line is read only after a check.
    ASSERT_TRUE(board.has_value()) << (report.empty() ? "" : report.lines.front());
    // Starting from a default board makes each case prove that the members it does not mention
    // were left unchanged.
    Board expected;
    if (c.expected)
        c.expected(expected);
    EXPECT_EQ(*board, expected);
    EXPECT_EQ(report.lines, c.report);
}

// The lambda replaces the numbered suffixes with the case names, so a failure names its row.
INSTANTIATE_TEST_SUITE_P(Cases, JsonMappingTest, ::testing::ValuesIn(MAPPING_CASES),
                         [](const auto& param) { return std::string(param.param.name); });

// A board whose members all differ from their defaults. A member lost on the way out or in would
// come back as its default and break the comparison.
Board everyFieldSet() {
    Board board;
    // Letters outside ASCII and quotes need UTF-8 and escaping to survive the trip through text.
    board.Name = "Jösé \"quoted\"";
    board.Count = -3;
    board.Big = 9'007'199'254'740'993; // Past 2^53, where a double would round it.
    board.Enabled = false;
    // Neither 0.1f nor one third is exact in binary, so equality after the trip requires enough
    // digits in the text.
    board.Ratio = 0.1f;
    board.Precise = 1.0 / 3.0;
    board.Speed = Mode::High;
    board.Main = {2, "main"};
    board.Focus = Tile{3, "focus"};
    board.Tiles = {{4, "a"}, {5, "b"}};
    board.Numbers = {1, -2, 3};
    // An empty key is valid in JSON and has to be kept like any other.
    board.Scores = {{"alice", 1}, {"", 2}};
    board.Mods = {{"x", "y"}};
    // A list of pairs that start with text becomes an object in nlohmann::json, here {"nested":
    // [1, 2]}.
    board.Extra = {{"nested", {1, 2}}};
    return board;
}

TEST(JsonMapperTest, EveryFieldRoundTrips) {
    const Board board = everyFieldSet();

    Board fromObject;
    JsonReport report;
    EXPECT_TRUE(fromJson(toJson(board), fromObject, &report));
    EXPECT_EQ(fromObject, board);

    const std::optional<Board> fromText = parseRecord<Board>(toJsonText(board), &report);
    ASSERT_TRUE(fromText.has_value());
    EXPECT_EQ(*fromText, board);
    // One report collects from both loads, so a line from either fails here. The message is
    // evaluated only on failure, when there is a first line to read.
    EXPECT_TRUE(report.empty()) << report.lines.front();

    // A list can be the top level too, not just a record.
    const auto tiles = parseRecord<std::vector<Tile>>(toJsonText(board.Tiles, 2));
    ASSERT_TRUE(tiles.has_value());
    EXPECT_EQ(*tiles, board.Tiles);
}

TEST(JsonMapperTest, WritesEveryFieldWithEmptyOptionalsAsNull) {
    const nlohmann::json json = toJson(Board{});
    EXPECT_EQ(json, nlohmann::json::parse(R"({
        "Name": "default", "Count": 7, "Big": 0, "Enabled": true, "Ratio": 0.5, "Precise": 0.25, "Speed": 1,
        "Main": {"Level": -1, "Label": "none"}, "Focus": null, "Tiles": [], "Numbers": [], "Scores": {},
        "Mods": null, "Extra": null})"));

    // Text that is not UTF-8 still gives JSON text, with U+FFFD for the bad byte.
    EXPECT_EQ(toJsonText(Tile{1, "a\xff"}), R"({"Label":"a)"s + "\xEF\xBF\xBD" + R"(","Level":1})");
}

TEST(JsonMapperTest, MalformedTextIsNulloptWithOneLine) {
    // The s suffix keeps the length of each literal. Without it the text with a NUL inside would
    // end at that byte and test something else.
    const std::string texts[] = {
        ""s, "{"s, R"({"Name": })"s, "[1,]"s, R"({"Name": "x"} trailing)"s, "{\"Name\": \"\xff\"}"s,
        "{\"Name\": \"a\0b\"}"s, R"({"Precise": 1e400})"s,
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        JsonReport report;
        EXPECT_FALSE(parseRecord<Board>(text, &report).has_value());
        ASSERT_EQ(report.lines.size(), 1u);
        EXPECT_TRUE(report.lines[0].starts_with("malformed JSON: ")) << report.lines[0];
    }
    EXPECT_FALSE(parseRecord<Board>("{").has_value()); // No report to write to is fine too.

    // Nesting that deep would take the copy of a kept-as-is member down by recursion.
    JsonReport report;
    // The brackets are never closed, yet the report speaks of depth and not of malformed JSON, so
    // the depth limit has to act before the parser reaches the end.
    const std::string deep = R"({"Name": "x", "Extra": )" + std::string(100000, '[') + "]}";
    EXPECT_FALSE(parseRecord<Board>(deep, &report).has_value());
    ASSERT_EQ(report.lines.size(), 1u);
    EXPECT_EQ(report.lines[0], "the text nests deeper than 128 levels");
}

TEST(JsonMapperTest, TopLevelOfTheWrongKindIsNotARecord) {
    // The last text wraps an object in an array, which must not be unwrapped into a record.
    for (const char* text : {"null", "42", R"("text")", "[{}]"}) {
        SCOPED_TRACE(text);
        JsonReport report;
        EXPECT_FALSE(parseRecord<Board>(text, &report).has_value());
        ASSERT_EQ(report.lines.size(), 1u);
        EXPECT_TRUE(report.lines[0].starts_with("top level: expected object, found ")) << report.lines[0];

        // Starting from a fully set board shows that a refused load leaves its target as it was,
        // instead of resetting it to defaults.
        Board board = everyFieldSet();
        EXPECT_FALSE(fromJson(nlohmann::json::parse(text), board));
        EXPECT_EQ(board, everyFieldSet());
    }
}

} // namespace
} // namespace tromo::platform
