/*
 * Packs small bundle archives, opens them from a temporary folder and reads the files back.
 * Damaged copies of a good archive must be refused when opened, before any file is read from them.
 */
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
    auto archive = BundleArchive::open(folder.dir / "a.bundle");
    ASSERT_TRUE(archive) << archive.error().describe();
    ASSERT_EQ(archive->files().size(), 3u);
    EXPECT_EQ(archive->files()[0].path, "video/intro.json");
    // Turns a failed read into its message in angle brackets, so a failure shows up as text in the
    // comparison instead of a missing value.
    const auto read = [&](std::string_view path) {
        auto bytes = archive->read(path);
        return bytes ? *bytes : "<" + bytes.error().message + ">";
    };
    EXPECT_EQ(read("video/intro.json"), "{\"w\":1}");
    EXPECT_EQ(read("empty.txt"), "");
    EXPECT_EQ(read("b.bin"), "\x01\x02");
    EXPECT_FALSE(archive->read("missing"));
}

TEST(BundleArchive, RejectsAnythingWhoseLengthIsNotWhatItsIndexAddsUpTo) {
    const std::string good = BundleArchive::pack({{"x", "0123456789"}});
    std::string badIndex = good;
    // The archive begins with 8 bytes of magic and 4 of index length, so the index starts at byte
    // 12. Byte 13 lies inside it, and changing it spoils the index while every length still adds
    // up.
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
        const auto refused = BundleArchive::open(folder.dir / "x.bundle");
        ASSERT_FALSE(refused) << name;
        // Each refusal must be of the bad-data kind and say why, so callers can tell it from other
        // errors.
        EXPECT_EQ(refused.error().kind, Error::Kind::BadData) << name;
        EXPECT_FALSE(refused.error().message.empty()) << name;
    }
}
