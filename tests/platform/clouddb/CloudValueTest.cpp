/*
 * Checks how cloud documents turn into typed values and back: from the REST form, from the plain
 * JSON used for seeds, and through the field reader that fills ordinary variables. The decoders do
 * not stop at bad data. They leave out the broken part and add a line to a list of problems, so
 * the tests compare both what survived and what was reported. Times get their own table, covering
 * parsing, the limits of the range and the short written form.
 */
#include "platform/clouddb/CloudDocument.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace tromo::platform;
using nlohmann::json;
using namespace std::chrono;

namespace {

// Builds the expected time in UTC from calendar parts. The time of day is added as plain durations
// down to the microsecond, the finest step these tests compare.
CloudTime utc(int y, unsigned m, unsigned d, int h = 0, int mi = 0, int s = 0, int us = 0) {
    return CloudTime(sys_days(year(y) / month(m) / day(d))) + hours(h) + minutes(mi) + seconds(s) +
           microseconds(us);
}

} // namespace

TEST(CloudValues, EveryKindDecodesAndABrokenFieldLeavesTheRestStanding) {
    // Fields with valid values stand beside four that cannot be decoded, and one list has a single
    // bad element. Empty lists and maps leave out their inner member, and must come back as empty
    // rather than missing.
    const json rest = json::parse(R"({
        "name": "projects/p/databases/(default)/documents/versions/v1",
        "updateTime": "2024-05-01T10:00:00.5Z",
        "fields": {
            "text": {"stringValue": "1.5.0"},
            "count": {"integerValue": "-9007199254740993"},
            "plainCount": {"integerValue": 12},
            "ratio": {"doubleValue": 0.25},
            "nan": {"doubleValue": "NaN"},
            "on": {"booleanValue": true},
            "at": {"timestampValue": "2024-05-01T14:00:00.123456789+02:00"},
            "nothing": {"nullValue": null},
            "notes": {"arrayValue": {"values": [{"stringValue": "a"}, {"integerValue": "3"}, {"bytesValue": "AA=="}]}},
            "empty": {"arrayValue": {}},
            "map": {"mapValue": {"fields": {"Passer": {"stringValue": "Tomas"}, "deep": {"mapValue": {}}}}},
            "badInteger": {"integerValue": "12abc"},
            "badTime": {"timestampValue": "yesterday"},
            "bytes": {"bytesValue": "AA=="},
            "twoKinds": {"stringValue": "x", "integerValue": "1"}
        }
    })");
    std::vector<std::string> problems;
    const auto document = decodeRestDocument(rest, problems);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->id, "v1");
    EXPECT_EQ(document->updateTime, utc(2024, 5, 1, 10, 0, 0, 500000));

    EXPECT_EQ(*document->get("text")->asString(), "1.5.0");
    // This number is one step beyond 2^53 in size, the first integer a double cannot hold. A
    // detour through floating point would give back ...992.
    EXPECT_EQ(document->get("count")->asInteger(), -9007199254740993LL) << "64-bit integers keep every digit";
    EXPECT_EQ(document->get("plainCount")->asInteger(), 12);
    EXPECT_EQ(document->get("ratio")->asDouble(), 0.25);
    EXPECT_TRUE(std::isnan(*document->get("nan")->asDouble()));
    EXPECT_EQ(document->get("on")->asBoolean(), true);
    // 14:00 at two hours ahead of UTC is 12:00 UTC. The nine fraction digits are cut to
    // microseconds, not rounded: .123456789 gives 123456, where rounding would give 123457.
    EXPECT_EQ(document->get("at")->asTimestamp(), utc(2024, 5, 1, 12, 0, 0, 123456));
    EXPECT_TRUE(document->get("nothing")->isNull());
    const auto* notes = document->get("notes")->asArray();
    ASSERT_NE(notes, nullptr);
    ASSERT_EQ(notes->size(), 2u) << "only the broken element is left out";
    EXPECT_EQ((*notes)[1].toText(), "3");
    EXPECT_TRUE(document->get("empty")->asArray()->empty());
    const auto* map = document->get("map")->asMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(*map->find("Passer")->asString(), "Tomas");
    EXPECT_TRUE(map->find("deep")->asMap()->empty());

    for (const char* broken : {"badInteger", "badTime", "bytes", "twoKinds"})
        EXPECT_FALSE(document->contains(broken)) << broken;
    // Four dropped fields and the one dropped list element each add a line.
    EXPECT_EQ(problems.size(), 5u);
    EXPECT_NE(std::find_if(problems.begin(), problems.end(),
                           [](const std::string& p) {
                               return p.starts_with("v1.notes[2]: values of the kind bytesValue");
                           }),
              problems.end());

    // The REST form written back reads as the same document, NaN included.
    std::vector<std::string> none;
    // The broken fields were lost in the first decode, so the second has nothing to complain
    // about. The document contains a NaN, so the equality below holds only because the comparison
    // of values treats NaN as equal to itself, unlike a plain comparison of doubles.
    const auto again = decodeRestDocument(
        encodeRestDocument(*document, "projects/p/databases/(default)/documents/versions"), none);
    ASSERT_TRUE(again);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(*again, *document);

    std::vector<std::string> nameless;
    // The id comes from the name, so without one there is no document at all, only the line that
    // reports it.
    EXPECT_FALSE(decodeRestDocument(json{{"fields", json::object()}}, nameless));
    EXPECT_EQ(nameless.size(), 1u);
}

TEST(CloudValues, TimesReadAsRfc3339AndWriteBackShort) {
    struct Case {
        const char* text;
        std::optional<CloudTime> expected;
    };
    // Small letters for T and Z are accepted, and an offset is taken off: 00:30 at -01:30 becomes
    // 02:00 UTC. A leap second is held at :59, and digits past the microsecond are cut. A time
    // without a zone is refused, as is the last dated case, whose offset moves it one minute
    // before the earliest time allowed.
    const Case cases[] = {
        {"2024-05-01T12:00:00Z", utc(2024, 5, 1, 12)},
        {"2024-05-01t12:00:00.25z", utc(2024, 5, 1, 12, 0, 0, 250000)},
        {"2024-05-01T00:30:00-01:30", utc(2024, 5, 1, 2)},
        {"2024-02-29T23:59:60Z", utc(2024, 2, 29, 23, 59, 59)},
        {"0001-01-01T00:00:00Z", cloudTimeMin()},
        {"9999-12-31T23:59:59.9999999Z", cloudTimeMax()},
        {"2023-02-29T00:00:00Z", std::nullopt},
        {"2024-05-01 12:00:00Z", std::nullopt},
        {"2024-05-01T12:00:00", std::nullopt},
        {"2024-05-01T12:00:00.Z", std::nullopt},
        {"2024-05-01T24:00:00Z", std::nullopt},
        {"0001-01-01T00:00:00+00:01", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseCloudTime(c.text), c.expected) << c.text;
    EXPECT_EQ(formatCloudTime(utc(2024, 5, 1, 12)), "2024-05-01T12:00:00Z");
    // A time before 1970 is a negative count, so the seconds must round down for the fraction to
    // stay positive. The trailing zeros go, leaving .12 of 120000 microseconds.
    EXPECT_EQ(formatCloudTime(utc(1969, 12, 31, 23, 59, 59, 120000)), "1969-12-31T23:59:59.12Z");
    EXPECT_EQ(formatCloudTime(cloudTimeMax()), "9999-12-31T23:59:59.999999Z");
}

TEST(CloudValues, PlainJsonMakesTypedValuesForSeedsAndTests) {
    std::vector<std::string> problems;
    const CloudValue value = CloudValue::fromPlainJson(
        json::parse(R"({"n": 3, "d": 2.5, "s": "x", "b": false, "z": null, "a": [1, "two"],
                        "t": {"$timestamp": "2024-01-01T00:00:00Z"}, "bad": {"$timestamp": "soon"}})"),
        &problems);
    const CloudMap& fields = *value.asMap();
    EXPECT_EQ(fields.find("n")->kind(), CloudValue::Kind::Integer);
    EXPECT_EQ(fields.find("d")->kind(), CloudValue::Kind::Double);
    EXPECT_EQ(fields.find("t")->asTimestamp(), utc(2024, 1, 1));
    EXPECT_EQ(fields.find("a")->toText(), R"([1,"two"])");
    EXPECT_EQ(fields.find("b")->toText(), "false");
    // Only the unreadable time in "bad" is reported.
    EXPECT_EQ(problems.size(), 1u);
    // A time is written back in the same wrapped form it was read from, so it does not turn into
    // ordinary text on the way.
    EXPECT_EQ(CloudValue::fromPlainJson(value.toPlainJson().at("t")), *fields.find("t"));
    EXPECT_NE(CloudValue::integer(1), CloudValue::real(1.0)) << "a change of kind is a change";
}

TEST(CloudFieldReader, NumbersServeAsTextAndAFieldOfTheWrongKindKeepsItsDefaultWithALine) {
    // The fields cover a number read as text, text where a boolean is due, an array where text is
    // due, a padded number, a hexadecimal one and a null.
    CloudDocument document{
        "v9",
        CloudMap{{"number", CloudValue::integer(58)},
                 {"force", CloudValue::string("yes")},
                 {"notes", CloudValue::array({CloudValue::string("a"), CloudValue::real(1.5)})},
                 {"device", CloudValue::array({})},
                 {"interval", CloudValue::string(" 240 ")},
                 {"TextDuration", CloudValue::string("0x10")},
                 {"gone", CloudValue::null()}},
        std::nullopt};
    CloudFieldReader read(document, "versions");
    // The starting values stand for a caller's defaults. Each read returns whether it replaced its
    // target, and must leave the target alone when it returns false.
    std::string number, device = "ALL", gone = "kept";
    bool force = true;
    std::vector<std::string> notes;
    double interval = 300, duration = 20;
    EXPECT_TRUE(read.text("number", number));
    EXPECT_FALSE(read.boolean("force", force));
    EXPECT_TRUE(read.textList("notes", notes));
    EXPECT_FALSE(read.text("device", device));
    EXPECT_TRUE(read.number("interval", interval));
    EXPECT_FALSE(read.number("TextDuration", duration));
    EXPECT_FALSE(read.text("gone", gone));
    EXPECT_FALSE(read.text("missing", gone));

    EXPECT_EQ(number, "58");
    EXPECT_TRUE(force);
    EXPECT_EQ(notes, (std::vector<std::string>{"a", "1.5"}));
    EXPECT_EQ(device, "ALL");
    EXPECT_EQ(interval, 240);
    EXPECT_EQ(duration, 20);
    EXPECT_EQ(gone, "kept");
    // Three reads leave a line, each naming the collection, document and field. The null field and
    // the missing one also return false, but count as absent and are not reported.
    EXPECT_EQ(read.problems(),
              (std::vector<std::string>{"versions/v9: force: expected boolean, found text",
                                        "versions/v9: device: expected text, found array",
                                        "versions/v9: TextDuration: expected a number, found text 0x10"}));
}
