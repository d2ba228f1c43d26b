#include <gtest/gtest.h>

#include <fstream>

#include "platform/content/BundleArchive.h"
#include "tests/platform/content/TempContentPack.h"

using namespace tromo::platform;
using tromo::testing::TempContentPack;

TEST(BundleArchive, HoldsItsFilesInIndexOrderAndReadsEachBack) {
    TempContentPack folder;
    folder.write(
        "a.bundle",
        BundleArchive::pack({{"video/intro.json", "{\"w\":1}"}, {"empty.txt", ""}, {"b.bin", "\x01\x02"}}));
    std::string error;
    auto archive = BundleArchive::open(folder.dir / "a.bundle", error);
    ASSERT_TRUE(archive) << error;
    ASSERT_EQ(archive->files().size(), 3u);
    EXPECT_EQ(archive->files()[0].path, "video/intro.json");
    EXPECT_EQ(archive->read("video/intro.json", error), "{\"w\":1}");
    EXPECT_EQ(archive->read("empty.txt", error), "");
    EXPECT_EQ(archive->read("b.bin", error), "\x01\x02");
    EXPECT_FALSE(archive->read("missing", error));
}

TEST(BundleArchive, RejectsAnythingWhoseLengthIsNotWhatItsIndexAddsUpTo) {
    const std::string good = BundleArchive::pack({{"x", "0123456789"}});
    std::string badIndex = good;
    badIndex[13] = '#';
    const std::pair<const char*, std::string> cases[] = {
        {"cut short", good.substr(0, good.size() - 1)},
        {"too long", good + "!"},
        {"no magic", "NOTABNDL" + good.substr(8)},
        {"broken index", badIndex},
        {"empty", ""},
        {"index longer than the file",
         good.substr(0, 8) + std::string("\xFF\xFF\x00\x00", 4) + good.substr(12)},
    };
    TempContentPack folder;
    for (const auto& [name, bytes] : cases) {
        folder.write("x.bundle", bytes);
        std::string error;
        EXPECT_FALSE(BundleArchive::open(folder.dir / "x.bundle", error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}
