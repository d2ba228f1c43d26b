/*
 * Pins down percent-encoding, query building and URL joining by comparing whole strings, so a
 * change in any escaped character or separator shows.
 */
#include <gtest/gtest.h>

#include "platform/net/Url.h"

using namespace tromo::platform;

TEST(Url, QueryValuesArePercentEncodedExceptTheUnreservedCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"x&y=z?#/+%", "x%26y%3Dz%3F%23%2F%2B%25"},
        {"\xC3\xA9", "%C3%A9"}, // é in UTF-8: each byte on its own
        {"", ""},
    };
    for (const auto& [text, encoded] : cases) EXPECT_EQ(percentEncode(text), encoded) << text;
}

TEST(Url, WithQueryAppendsEncodedParametersAndJoinUrlKeepsOneSlash) {
    EXPECT_EQ(withQuery("http://h/tileinfo", {{"TileId", "A 1&2"}}), "http://h/tileinfo?TileId=A%201%262");
    // The address already has a "?", so the parameters go on with "&"; names are encoded too, and
    // an empty value keeps its "=".
    EXPECT_EQ(withQuery("http://h/p?a=1", {{"b c", "2"}, {"d", ""}}), "http://h/p?a=1&b%20c=2&d=");
    EXPECT_EQ(joinUrl("http://h/content/", "/bundles/a.bundle"), "http://h/content/bundles/a.bundle");
    EXPECT_EQ(joinUrl("http://h/content", "catalog.hash"), "http://h/content/catalog.hash");
}
