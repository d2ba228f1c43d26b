/*
 * Parses content catalogues from text and checks what is accepted, refused or merely skipped. A
 * fault that could lead to the wrong file or download refuses the whole catalogue, while a useless
 * entry is left out with a warning and the rest still loads. Both paths need no files, since the
 * paths and digests are judged by their form alone.
 */
#include <gtest/gtest.h>

#include "platform/content/CatalogueData.h"

using namespace tromo::platform;

namespace {
// A SHA-256 digest in hexadecimal has 64 digits, so this one is well formed. Nothing is hashed
// here.
const std::string kDigest(64, 'a');

// Pastes both arguments in unchanged, so each has to be JSON text already. That is also what lets
// a test pass something broken.
std::string catalogueWith(const std::string& entries, const std::string& bundles = "[]") {
    return R"({"entries": )" + entries + R"(, "bundles": )" + bundles + "}";
}
} // namespace

TEST(CatalogueData, ReadsEntriesAndBundlesAndWritesThemBackTheSame) {
    const std::string text = catalogueWith(
        R"([{"key": "Login", "kind": "scene", "path": "scenes/Login.json", "labels": ["scenes", "common"]},
            {"key": "IntroVideo", "kind": "video", "path": "video/intro.json", "labels": [], "bundle": "intro"}])",
        R"([{"name": "intro", "location": "remote", "file": "bundles/intro.bundle", "size": 163, "sha256": ")" +
            kDigest + R"("}])");
    auto data = CatalogueData::parse(text);
    ASSERT_TRUE(data) << data.error().describe();
    ASSERT_EQ(data->entries.size(), 2u);
    EXPECT_EQ(data->entries[0].bundle, "builtin") << "an entry without a bundle is built in";
    EXPECT_EQ(data->entries[1].bundle, "intro");
    const ContentBundle* intro = data->bundle("intro");
    ASSERT_NE(intro, nullptr);
    EXPECT_TRUE(intro->isRemote());
    EXPECT_EQ(intro->size, 163u);
    // The text lists only "intro", yet the lookup finds a built-in bundle too. The pointer is
    // therefore there without being declared.
    EXPECT_FALSE(data->bundle("builtin")->isRemote());

    auto again = CatalogueData::parse(data->dump());
    ASSERT_TRUE(again) << again.error().describe();
    // Comparing the two written forms covers all fields that dump() writes, not just those checked
    // above.
    EXPECT_EQ(again->dump(), data->dump());
    // The default bundle is filled in on reading and left out on writing, so a round trip does not
    // add it to the text.
    EXPECT_EQ(data->dump().find("\"bundle\": \"builtin\""), std::string::npos);
}

TEST(CatalogueData, RejectsACatalogueThatCouldFetchOrReadTheWrongThing) {
    // Valid on its own, without a file member. In the case that lists it twice, the repeated name
    // is therefore the only thing to refuse.
    const std::string remote =
        R"({"name": "r", "location": "remote", "size": 1, "sha256": ")" + kDigest + R"("})";
    // Paths, bundle names and bundle files that climb, start at the root or use backslashes are
    // refused, because they are joined to folders and addresses. A remote bundle needs a size and
    // a well-formed digest to check its download against. Members of the wrong type must end in an
    // ordinary error, as must a thousand nested arrays.
    const std::pair<const char*, std::string> cases[] = {
        {"climbing path", catalogueWith(R"([{"key": "k", "path": "../secret"}])")},
        {"rooted path", catalogueWith(R"([{"key": "k", "path": "/etc/passwd"}])")},
        {"empty segment", catalogueWith(R"([{"key": "k", "path": "a//b"}])")},
        {"backslash", catalogueWith(R"([{"key": "k", "path": "a\\..\\b"}])")},
        {"unknown bundle", catalogueWith(R"([{"key": "k", "path": "a", "bundle": "nowhere"}])")},
        {"remote without digests", catalogueWith("[]", R"([{"name": "r", "location": "remote"}])")},
        {"malformed digest",
         catalogueWith("[]", R"([{"name": "r", "location": "remote", "size": 1, "sha256": "xyz"}])")},
        {"climbing bundle name", catalogueWith("[]", R"([{"name": "../r", "location": "remote"}])")},
        {"climbing bundle file",
         catalogueWith("[]",
                       R"([{"name": "r", "location": "remote", "file": "../../x", "size": 1, "sha256": ")" +
                           kDigest + R"("}])")},
        {"bundle twice", catalogueWith("[]", "[" + remote + "," + remote + "]")},
        {"unknown location", catalogueWith("[]", R"([{"name": "r", "location": "moon"}])")},
        {"no entries", R"({"bundles": []})"},
        {"not JSON", "{\"entries\": ["},
        {"location a number", catalogueWith("[]", R"([{"name": "r", "location": 5}])")},
        {"file a number",
         catalogueWith("[]", R"([{"name": "r", "location": "remote", "file": 5, "size": 1, "sha256": ")" +
                                 kDigest + R"("}])")},
        {"size as text",
         catalogueWith("[]", R"([{"name": "r", "location": "remote", "size": "1", "sha256": ")" + kDigest +
                                 R"("}])")},
        {"nested too deep", catalogueWith(std::string(1000, '[') + std::string(1000, ']'))},
    };
    for (const auto& [name, text] : cases) {
        const auto refused = CatalogueData::parse(text);
        ASSERT_FALSE(refused) << name;
        EXPECT_EQ(refused.error().kind, Error::Kind::BadData) << name;
        EXPECT_FALSE(refused.error().message.empty()) << name;
    }
}

TEST(CatalogueData, LeavesOutEntriesWithoutKeyOrPathAndSecondEntriesOfAKey) {
    std::vector<std::string> warnings;
    // The first entry has no key, the third repeats "k" and the last is no object: three warnings
    // and one entry left. The first entry of a key wins, hence the path "one".
    auto data = CatalogueData::parse(
        catalogueWith(R"([{"path": "a"}, {"key": "k", "path": "one"}, {"key": "k", "path": "two"}, 7])"),
        &warnings);
    ASSERT_TRUE(data) << data.error().describe();
    ASSERT_EQ(data->entries.size(), 1u);
    EXPECT_EQ(data->entries[0].path, "one");
    EXPECT_EQ(warnings.size(), 3u);
}
