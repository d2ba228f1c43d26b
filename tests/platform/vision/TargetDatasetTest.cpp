/*
 * Builds target datasets from folders of pictures, saves them as an .xml list with a .dat file of
 * features, and checks that loading gives the same targets back. It then damages either half of
 * the pair and expects an error value, and it checks that a picture with too little texture is
 * refused. The fixture gives each test a folder and a base path without extension, to which both
 * file names are added.
 */
#include "platform/vision/TargetDataset.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>

namespace tromo::platform {
namespace {

namespace fs = std::filesystem;

class TargetDatasetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir_ = fs::temp_directory_path() / ("tromo-dataset-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        base_ = (dir_ / "Tiles").string();
    }
    // Runs after a failed ASSERT as well, so the folder does not stay behind.
    void TearDown() override { fs::remove_all(dir_); }

    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void write(const std::string& path, const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the next load. Truncating replaces what the previous case left.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    fs::path dir_;
    std::string base_;
};

TEST_F(TargetDatasetTest, AFolderOfPicturesSavesAndLoadsAsTheSameTargets) {
    auto built = buildTargetDataset(TROMO_CONTENT_DIR "/pictures/front", "Tiles", 0.063);
    ASSERT_TRUE(built.ok()) << built.error().describe();
    const TargetDataset& d = built.value();
    ASSERT_EQ(d.targets.size(), 12u);
    EXPECT_EQ(d.targets.front().name, "Avery-Brooks_2023-24_S1_ALL-STAR"); // sorted by file name
    for (const TargetFeatures& t : d.targets) {
        EXPECT_DOUBLE_EQ(t.width, 0.063);
        // The height follows from the picture's shape: 0.063 x 320 / 240 = 0.084.
        EXPECT_NEAR(t.height, 0.084, 1e-12); // 240 x 320 pictures
        EXPECT_GE(t.points.size(), 200u) << t.name << " has too little texture";
        // Descriptors are one flat run of bytes, kDescriptorBytes for each point, in which a
        // point's index gives its offset.
        EXPECT_EQ(t.descriptors.size(), t.points.size() * TargetDataset::kDescriptorBytes);
    }
    // save() returns an optional error, so having no value means success.
    ASSERT_FALSE(d.save(base_).has_value());
    EXPECT_NE(
        read(base_ + ".xml")
            .find("<ImageTarget name=\"Zion-Hart_2023-24_S1_LEGENDARY\" width=\"0.063\" height=\"0.084\"/>"),
        std::string::npos);

    auto loaded = TargetDataset::load(base_);
    ASSERT_TRUE(loaded.ok()) << loaded.error().describe();
    EXPECT_EQ(loaded.value().name, "Tiles");
    ASSERT_EQ(loaded.value().targets.size(), d.targets.size());
    // Values are compared exactly, so the stored form must return the same numbers and bytes, with
    // the targets in the same order.
    for (std::size_t i = 0; i < d.targets.size(); ++i) {
        const TargetFeatures &a = d.targets[i], &b = loaded.value().targets[i];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.points, b.points);
        EXPECT_EQ(a.descriptors, b.descriptors);
        EXPECT_EQ(a.picture, b.picture);
    }
}

TEST_F(TargetDatasetTest, ADamagedOrIncompleteDatasetIsAClearError) {
    auto built = buildTargetDataset(TROMO_CONTENT_DIR "/pictures/demo", "Tiles", 1.0);
    ASSERT_TRUE(built.ok());
    const std::string xml = built.value().xmlText(), dat = built.value().datBytes();
    struct Case {
        const char* what;
        // Changes one or both byte strings in place.
        std::function<void(std::string& xmlBytes, std::string& datBytes)> damage;
        Error::Kind kind;
    };
    const std::vector<Case> cases = {
        {"one flipped byte", [](std::string&, std::string& b) { b[b.size() / 2] ^= 0x10; },
         Error::Kind::BadData},
        {"cut off", [](std::string&, std::string& b) { b.resize(b.size() - 100); }, Error::Kind::BadData},
        {"empty", [](std::string&, std::string& b) { b.clear(); }, Error::Kind::BadData},
        {"a list that names another target",
         [](std::string& x, std::string&) { x.replace(x.find("Zion-Hart"), 9, "Zion-Dart"); },
         Error::Kind::BadData},
        {"a list without its targets", [](std::string& x, std::string&) { x = "<TrackerDataset/>"; },
         Error::Kind::BadData},
    };
    for (const Case& c : cases) {
        // Each case starts from the undamaged bytes, so damage does not add up.
        std::string x = xml, b = dat;
        c.damage(x, b);
        write(base_ + ".xml", x);
        write(base_ + ".dat", b);
        auto loaded = TargetDataset::load(base_);
        ASSERT_FALSE(loaded.ok()) << c.what;
        EXPECT_EQ(loaded.error().kind, c.kind) << c.what << ": " << loaded.error().describe();
    }
    // The .xml still holds the last case's empty list, so the absent .dat must be reported ahead
    // of that list's own fault.
    fs::remove(base_ + ".dat");
    auto missing = TargetDataset::load(base_);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, Error::Kind::NotFound);
}

TEST_F(TargetDatasetTest, APictureWithoutTextureIsRefused) {
    // A flat grey picture as a binary PGM, the simplest format the decoder reads.
    const std::string plain = (dir_ / "plain.pgm").string();
    // One grey byte for each of the 120 x 160 pixels, as the header declares.
    write(plain, "P5\n120 160\n255\n" + std::string(120 * 160, '\x80'));
    auto features = extractTargetFeatures(plain, "plain", 1.0);
    ASSERT_FALSE(features.ok());
    EXPECT_EQ(features.error().kind, Error::Kind::BadData);
    // BadData covers other faults too, so the text confirms that texture was the reason.
    EXPECT_NE(features.error().message.find("too little texture"), std::string::npos);
}

} // namespace
} // namespace tromo::platform
