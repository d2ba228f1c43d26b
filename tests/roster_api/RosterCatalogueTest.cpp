#include "data/ConfigManager.h"
#include "tests/roster_api/RosterFixture.h"

#include <fstream>

namespace tromo::testing {
namespace {

class RosterCatalogueTest : public RosterFixture {};

Tile tileOf(std::string player, std::string level, std::string sku = {}) {
    Tile tile;
    tile.Player = std::move(player);
    tile.Level = std::move(level);
    tile.Season = "2023-24";
    tile.SKU = std::move(sku);
    return tile;
}

TEST_F(RosterCatalogueTest, StartUpLoadsTheDesignCatalogue) {
    RosterManager& r = roster();
    ASSERT_TRUE(r.MasterTiles.has_value());
    ASSERT_TRUE(r.SlugSKU.has_value());
    EXPECT_EQ(r.playerIconSprites.size(), r.MasterTiles->size());
    EXPECT_EQ(r.tesselonBacksides.size(), r.playerIconSprites.size());
    // Every front picture finds its design: picture names and document members agree exactly.
    for (const PicturePtr& p : r.playerIconSprites) {
        ASSERT_NE(RosterManager::getMasterTileFromSKU(p->name), nullptr) << p->name;
        EXPECT_NE(r.getBackSprite(p->name), nullptr) << p->name;
    }
    EXPECT_EQ(r.allSKUs().size(), r.MasterTiles->size());
    EXPECT_EQ(r.allSKUs().front(), "Zion-Hart_2023-24_S1_LEGENDARY");
    EXPECT_EQ(RosterManager::getMasterTileFromSKU("zion-hart_2023-24_s1_legendary"), nullptr);

    // One demo tile per demo-roster SKU, and the demo pictures named by those SKUs.
    ASSERT_TRUE(r.DemoTiles.has_value());
    ASSERT_EQ(r.DemoTiles->size(), ConfigManager::demoRosters->size());
    for (const Tile& demo : *r.DemoTiles) {
        EXPECT_TRUE(demo.isDemoRoster);
        EXPECT_EQ(demo.Level, "DEMO TESSELON");
    }
    EXPECT_EQ(r.demoSprites().size(), r.DemoTiles->size());
    EXPECT_NE(r.getdemoIconSprite("zion hart 2023 24 s1 legendary"), nullptr);
    EXPECT_EQ(Roster{}.AllTiles().size(), r.DemoTiles->size());
}

TEST_F(RosterCatalogueTest, PictureLookups) {
    RosterManager& r = roster();
    // An exactly named SKU picture beats a picture whose name merely contains the player's name.
    const Tile avery = tileOf("Avery Brooks", "ALL-STAR", "Avery-Brooks_2023-24_S1_ALL-STAR");
    ASSERT_NE(r.getItemSprite(&avery), nullptr);
    EXPECT_EQ(r.getItemSprite(&avery)->name, "Avery-Brooks_2023-24_S1_ALL-STAR");
    const Tile loose = tileOf("Kenji Arata", "MVP", "UNASSIGNED");
    ASSERT_NE(r.getItemSprite(&loose), nullptr);
    EXPECT_EQ(r.getItemSprite(&loose)->name, "Kenji-Arata_2023-24_S2_MVP");
    EXPECT_EQ(r.getItemSprite(nullptr), nullptr);
    EXPECT_EQ(r.getFrontSprite("avery-brooks_2023-24_s1_all-star"), nullptr);
    EXPECT_NE(r.getFrontSprite("Avery-Brooks_2023-24_S1_ALL-STAR"), nullptr);
    EXPECT_NE(r.getRandomTesselonSprite(), nullptr);

    // With no pictures every lookup answers none.
    r.playerIconSprites.clear();
    EXPECT_EQ(r.getItemSprite(&avery), nullptr);
    EXPECT_EQ(r.searchSprite("Avery", true), nullptr);
    EXPECT_EQ(r.getRandomTesselonSprite(), nullptr);
}

TEST_F(RosterCatalogueTest, LevelColoursAndTileQueries) {
    RosterManager& r = roster();
    r.levelColors = std::vector<platform::Color>(8, platform::Color::white());
    r.levelColors[7] = platform::Color::black();
    EXPECT_EQ(r.getColorByLevel(LEVEL::ALL_TIME_GREAT), platform::Color::black());

    Roster mine;
    mine.Tiles = {tileOf("Avery Brooks", "ALL-STAR", "Avery-Brooks_2023-24_S1_ALL-STAR"),
                  tileOf("Avery Brooks", "ALL-STAR"), tileOf("Avery Brooks", "MVP"),
                  tileOf("Zion Hart", "ALL-STAR")};
    r.setRosterResult(mine);
    PlayerConfig avery;
    avery.NAME = "Avery Brooks";
    // The server's SKU matches by its fields, the built one by player and level text; the demo tile never by
    // SKU.
    EXPECT_EQ(r.getTiles(avery, LEVEL::ALL_STAR, "S1").size(), 2u);
    const std::vector<LEVEL> others = {LEVEL::MVP};
    EXPECT_EQ(r.getTiles(avery, LEVEL::ALL_STAR, "S1", &others).size(), 3u);
    EXPECT_TRUE(r.getTiles(std::vector<std::string>{}).empty());
    // The server's SKU, the built one and the demo tile all match an image target's SKU loosely.
    EXPECT_EQ(r.getTiles(std::vector<std::string>{"avery brooks 2023 24 s1 all star"}).size(), 3u);
}

// A master-tile document with a broken entry: logged, the rest loads.
TEST(RosterCatalogueContent, BrokenMasterTileEntry) {
    ContentWithBuild content(buildRecord(57));
    std::filesystem::remove(content.dir / "config");
    std::filesystem::create_directory(content.dir / "config");
    for (const auto& f :
         std::filesystem::directory_iterator(std::filesystem::path(TROMO_CONTENT_DIR) / "config"))
        std::filesystem::create_symlink(f.path(), content.dir / "config" / f.path().filename());
    // Links, removed first so that the writes below never reach the project's own files.
    std::filesystem::remove(content.dir / "config" / "MasterTiles.json");
    std::filesystem::remove(content.dir / "config" / "SlugSKU.json");
    std::ofstream(content.dir / "config" / "MasterTiles.json")
        << R"({"A_1_S1_BASIC": {"Player": "A", "CP": 5}, "B_1_S1_BASIC": [1, 2], "C_1_S1_BASIC": {"CP": "x", "Player": "C"}})";
    std::ofstream(content.dir / "config" / "SlugSKU.json") << R"({"a": ["A_1_S1_BASIC", 3], "b": "C"})";
    TestApp::Options options;
    options.contentDir = content.dir;
    FakeCloudApp cloud(options);
    cloud.launch();
    RosterManager& r = *RosterManager::instance;
    ASSERT_TRUE(r.MasterTiles.has_value());
    EXPECT_EQ(r.MasterTiles->size(), 2u);
    EXPECT_EQ(RosterManager::getMasterTileFromSKU("C_1_S1_BASIC")->Player, "C");
    EXPECT_TRUE(cloud.app->logged("B_1_S1_BASIC"));
    EXPECT_EQ(r.allSKUs(), std::vector<std::string>{"A_1_S1_BASIC"});
}

} // namespace
} // namespace tromo::testing
