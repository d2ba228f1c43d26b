/*
 * Runs the pack tool over a temporary content folder through a cycle of stale, packed, edited and
 * packed again, then over the project's own folder. Write mode brings the catalogue and bundles up
 * to date; Check mode fails while they lag behind the sources.
 */
#include <gtest/gtest.h>

#include "platform/content/BundleArchive.h"
#include "platform/content/CatalogueData.h"
#include "platform/content/Sha256.h"
#include "tests/platform/content/TempContentPack.h"
#include "tools/ContentPack.h"

using namespace tromo;
using namespace tromo::platform;
using tromo::testing::TempContentPack;

TEST(ContentPack, PacksRemoteBundlesFillsInTheirDigestsAndSaysWhenTheyAreStale) {
    TempContentPack pack;
    pack.add("Scene", "scenes/a.json", "{}", {"common"});
    pack.add("Clip", "video/clip.json", "{\"frames\": 1}", {"videos"}, "clips");
    // The bundle is already declared by the entry above, so add() lists it once with two entries.
    pack.add("Other", "video/other.json", "{\"frames\": 2}", {"videos"}, "clips");
    std::string report;
    EXPECT_FALSE(tools::buildContentPack(pack.dir, tools::PackMode::Check, report)) << "not packed yet";
    pack.pack();
    ASSERT_TRUE(tools::buildContentPack(pack.dir, tools::PackMode::Check, report)) << report;

    // Parsed only after packing: add() declares a bundle by name and location alone, without file,
    // size or digest.
    auto data = CatalogueData::parse(pack.read("catalog.json"));
    ASSERT_TRUE(data) << data.error().describe();
    const ContentBundle& clips = *data->bundle("clips");
    EXPECT_EQ(clips.file, "bundles/clips.bundle");
    EXPECT_EQ(clips.size, std::filesystem::file_size(pack.dir / clips.file));
    EXPECT_EQ(clips.sha256, Sha256::ofFile(pack.dir / clips.file));
    auto archive = BundleArchive::open(pack.dir / clips.file);
    ASSERT_TRUE(archive) << archive.error().describe();
    const auto other = archive->read("video/other.json");
    ASSERT_TRUE(other);
    EXPECT_EQ(*other, "{\"frames\": 2}");

    // The new text is as long as the old, 13 bytes, so a comparison of sizes alone would miss the
    // edit.
    pack.write("video/clip.json", "{\"frames\": 3}");
    EXPECT_FALSE(tools::buildContentPack(pack.dir, tools::PackMode::Check, report));
    EXPECT_NE(report.find("clips"), std::string::npos) << report;
    pack.pack();
    EXPECT_TRUE(tools::buildContentPack(pack.dir, tools::PackMode::Check, report)) << report;

    pack.add("Lost", "video/lost.json", "x", {}, "clips");
    // add() wrote both file and entry; removing the file leaves the entry pointing at nothing.
    std::filesystem::remove(pack.dir / "video/lost.json");
    EXPECT_FALSE(tools::buildContentPack(pack.dir, tools::PackMode::Write, report));
    EXPECT_NE(report.find("video/lost.json is missing"), std::string::npos) << report;
}

TEST(ContentPack, TheProjectContentPackIsUpToDate) {
    std::string report;
    EXPECT_TRUE(tools::buildContentPack(TROMO_CONTENT_DIR, tools::PackMode::Check, report))
        << report << "run: tromo-pack content";
}
