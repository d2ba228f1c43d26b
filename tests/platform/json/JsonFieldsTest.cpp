/*
 * Checks reading single members of a JSON object with a fallback, and the limits put on a document
 * before parsing. A reader returns the fallback for a member it can't use and remembers the first
 * problem, so a caller can read many members and ask once at the end whether all went well.
 */
#include "platform/json/JsonFields.h"

#include <gtest/gtest.h>

using namespace tromo::platform;
using nlohmann::json;

TEST(JsonFields, ReadsMembersByKindAndRangeAndKeepsTheFirstProblem) {
    const json object = json::parse(R"({"name": "clip", "width": 1080, "big": 1e300, "whole": 3.0,
                                        "half": 2.5, "rate": 29.97, "on": true, "gone": null})");
    JsonFields fields(object, "clip.json");
    EXPECT_EQ(fields.text("name"), "clip");
    EXPECT_EQ(fields.text("missing", "fallback"), "fallback");
    EXPECT_EQ(fields.integer("width", 0, 1, 16384), 1080);
    EXPECT_EQ(fields.integer("whole", 0), 3) << "an integral floating-point value is an integer";
    EXPECT_DOUBLE_EQ(fields.number("rate", 30, 0, 1000), 29.97);
    EXPECT_TRUE(fields.boolean("on", false));
    EXPECT_EQ(fields.integer("gone", 7), 7) << "null is missing";
    EXPECT_TRUE(fields.ok());

    // Three bad reads in a row: 1e300 is out of range, 2.5 is not whole, and a number is not text.
    // Each returns its fallback, and the message stays that of "big".
    EXPECT_EQ(fields.integer("big", -1), -1);
    EXPECT_EQ(fields.integer("half", -1), -1);
    EXPECT_EQ(fields.text("width", "x"), "x");
    EXPECT_FALSE(fields.ok());
    EXPECT_EQ(fields.problem(), "clip.json: \"big\" must be an integer from -2147483648 to 2147483647");
    EXPECT_EQ(fields.error().kind, Error::Kind::BadData);

    // A fresh reader is needed, since the one above holds on to its first problem.
    JsonFields ranged(object, "clip.json");
    // Without explicit bounds the range is that of the requested type, so 1080 does not fit into 0
    // to 255.
    EXPECT_EQ(ranged.integer<std::uint8_t>("width", 0), 0);
    // The fallback 30 comes back although it lies outside 0 to 10: the range applies to the
    // member, not to the fallback.
    EXPECT_EQ(ranged.number("rate", 30, 0, 10), 30);
    EXPECT_EQ(ranged.problem(), "clip.json: \"width\" must be an integer from 0 to 255");

    JsonFields notAnObject(json::array(), "list.json");
    EXPECT_FALSE(notAnObject.ok());
    EXPECT_EQ(notAnObject.text("name", "none"), "none");
}

TEST(JsonFields, ADocumentOverItsLimitsIsRefusedBeforeItIsParsed) {
    EXPECT_TRUE(parseDocument(R"({"a": [[["[[[["]]]})", "doc").ok()) << "brackets in text do not count";
    // One level over the limit but otherwise well-formed, so the refusal can come from the depth
    // alone.
    const std::string deep =
        std::string(kMaxDocumentDepth + 1, '[') + std::string(kMaxDocumentDepth + 1, ']');
    const auto nested = parseDocument(deep, "doc");
    ASSERT_FALSE(nested.ok());
    EXPECT_EQ(nested.error().type, kNestedDocument);
    const std::string fits = std::string(kMaxDocumentDepth, '[') + std::string(kMaxDocumentDepth, ']');
    EXPECT_TRUE(parseDocument(fits, "doc").ok());
    const auto large = parseDocument(std::string(kMaxDocumentBytes + 1, ' '), "doc");
    ASSERT_FALSE(large.ok());
    EXPECT_EQ(large.error().type, kOversizedDocument);
    const auto broken = parseDocument("{\"a\":", "doc");
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error().type, kMalformedDocument);
    EXPECT_EQ(broken.error().message, "doc is not well-formed JSON");
}
