/*
 * Checks the data records as they come from JSON and the values they work out for themselves.
 * Tiles, rosters and master tiles are parsed from literal JSON, partly with a report that collects
 * what did not fit. Other tests fill the fields directly and ask for SKUs, mod types or
 * registration times. Two pieces of static state are involved, the player configurations and the
 * roster's source of demo tiles, and the tests that set them clear them again.
 */
#include "data/ConfigManager.h"
#include "data/MasterTile.h"
#include "data/Mod.h"
#include "data/Roster.h"
#include "data/Tile.h"
#include "platform/json/JsonMapper.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>

using namespace tromo;
using namespace std::chrono;
using platform::JsonReport;
using platform::parseRecord;
using platform::toJsonText;

namespace {

// The default SKU "UNASSIGNED" makes getSKU build one from the other fields, so most cases can
// leave it out.
Tile tileOf(std::string player, std::string season, std::string series, std::string level,
            std::string sku = "UNASSIGNED") {
    Tile t;
    t.Player = std::move(player);
    t.Season = std::move(season);
    t.Series = std::move(series);
    t.Level = std::move(level);
    t.SKU = std::move(sku);
    return t;
}

Mod modOf(std::string name, std::string type = "") {
    Mod m;
    m.Name = std::move(name);
    m.Type = std::move(type);
    return m;
}

// Player configurations for the SKU rules, installed for one test.
struct Configurations : ::testing::Test {
    // The configurations are static and shared by the whole test program, so whatever an earlier
    // test loaded is dropped first. Assigning the list directly avoids reading any configuration
    // source.
    Configurations() {
        ConfigManager::unload();
        PlayerConfig avery, luka;
        avery.NAME = "Avery Brooks";
        luka.NAME = "Luka Petrović";
        luka.ALIAS_NAME = "Luka P";
        ConfigManager::playerConfigs = std::vector<PlayerConfig>{avery, luka};
    }
    // Leaves nothing behind for later tests, which may expect configurations that are not loaded.
    ~Configurations() override { ConfigManager::unload(); }
};

} // namespace

TEST(TileRecord, MapsByExactNameWithTheDefaultsAndTheNullPolicy) {
    JsonReport report;
    // The first tile mixes exact names, numbers in text fields, a name in the wrong case and an
    // unknown member. The other two differ only in "Mods", null in one and absent in the other.
    const auto tiles = parseRecord<std::vector<Tile>>(R"([
        {"_id": "t1", "Player": "Avery Brooks", "Level": "ALL-STAR", "Barcode": 20481, "Season": 2024, "Series": 2,
         "SKU": "Avery-Brooks_2023-24_S2_ALL-STAR", "Favorite": true, "CP": 87, "Type": "POWER", "Team": "Capital Comets",
         "DateRegistered": "2024-03-05T14:22:10Z", "Mods": [{"_id": 9000000001, "Name": "First Mint", "ModID": "FM0000000001"}],
         "player": "ignored, the case differs", "Extra": {"also": "ignored"}},
        {"_id": "t2", "Mods": null},
        {"_id": "t3"}
    ])",
                                                      &report);
    ASSERT_TRUE(tiles);
    ASSERT_EQ(tiles->size(), 3u);
    const Tile& full = (*tiles)[0];
    EXPECT_EQ(full.Player, "Avery Brooks");
    EXPECT_EQ(full.Barcode, 20481);
    EXPECT_EQ(full.Season, "2024") << "an integer where text is expected becomes its decimal text";
    EXPECT_EQ(full.Series, "2");
    EXPECT_TRUE(full.Favorite);
    EXPECT_EQ(full.CP, 87);
    ASSERT_TRUE(full.Mods);
    ASSERT_EQ(full.Mods->size(), 1u);
    // The id is above 4294967295, the largest unsigned 32-bit value, so it must be kept in a wider
    // type.
    EXPECT_EQ((*full.Mods)[0]._id, 9000000001);
    EXPECT_TRUE(full.isFirstMint());
    EXPECT_FALSE(full.isDemoRoster);

    EXPECT_FALSE((*tiles)[1].Mods) << "\"Mods\": null stays missing";
    ASSERT_TRUE((*tiles)[2].Mods) << "a missing member keeps the empty list";
    EXPECT_TRUE((*tiles)[2].Mods->empty());
    EXPECT_EQ((*tiles)[2].Series, "");
    EXPECT_EQ((*tiles)[2].Barcode, 0);
    // The streamed part runs only when the expectation fails, so front() is not called on an empty
    // list. An empty report also shows that unknown names and converted numbers are not reported.
    EXPECT_TRUE(report.empty()) << report.lines.front();

    // Written back and read again, the same tile, the missing list included.
    const auto again = parseRecord<std::vector<Tile>>(toJsonText(*tiles));
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)[0].getSKU(), full.getSKU());
    EXPECT_FALSE((*again)[1].Mods);
}

TEST(TileRecord, BuiltSkusJoinPlayerSeasonSeriesAndLevelWithDashes) {
    struct Case {
        Tile tile;
        const char* sku;
    };
    // Spaces become dashes, accents go, and empty parts are left out along with their dash. An
    // empty series or "0" counts as 1, so a tile without season and series gives
    // "Player-A-S1-MVP". Any SKU other than "UNASSIGNED" or an empty one is returned unchanged,
    // and a series alone gives no SKU.
    const Case cases[] = {
        {tileOf("Player A", "2020-21", "2", "ALL-STAR"), "Player-A-2020-21-S2-ALL-STAR"},
        {tileOf("Player A", "", "", "MVP"), "Player-A-S1-MVP"},
        {tileOf("Player A", "2020", "1", "MVP"), "Player-A-2020-S1-MVP"},
        {tileOf("Player A", "2020", "0", "MVP"), "Player-A-2020-S1-MVP"},
        {tileOf("Player A", "2020", "3", "MVP"), "Player-A-2020-S3-MVP"},
        {tileOf("Luka Petrović", "2024", "2", ""), "Luka-Petrovic-2024-S2"},
        {tileOf("Player A", "2020", "2", "MVP", ""), "Player-A-2020-S2-MVP"},
        {tileOf("Player A", "2020", "2", "MVP", "Kept_As_It_Is"), "Kept_As_It_Is"},
        {tileOf("", "", "7", ""), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.tile.getSKU(), c.sku) << c.tile.Player << " " << c.tile.Series;

    const Tile built = tileOf("Player A", "2020-21", "2", "ALL-STAR");
    // SKUs are split at '_', while built ones are joined with '-', so the whole built text is a
    // single part. It sits at the player's place, where the loose comparison still finds "player
    // a" in it; the level's place does not exist.
    EXPECT_EQ(built.splitedSKU_strs().size(), 1u);
    EXPECT_FALSE(built.checkSKU("ALL-STAR", SKU_INDEX::SKU_LEVEL)) << "a built SKU has no '_'";
    EXPECT_TRUE(built.checkSKU("player a", SKU_INDEX::SKU_PLAYER_NAME));

    // Splits into "Avery-Brooks", "2023-24", "S2" and "ALL-STAR", one for each place in the index.
    // An empty text matches no part.
    const Tile assigned = tileOf("", "", "", "", "Avery-Brooks_2023-24_S2_ALL-STAR");
    EXPECT_TRUE(assigned.checkSKU("allstar", SKU_INDEX::SKU_LEVEL));
    EXPECT_TRUE(assigned.checkSKU("S2", SKU_INDEX::SKU_SERIES));
    EXPECT_FALSE(assigned.checkSKU("S1", SKU_INDEX::SKU_SERIES));
    EXPECT_FALSE(assigned.checkSKU("", SKU_INDEX::SKU_SEASON));
}

TEST_F(Configurations, InitBySkuFillsWhatTheFieldsHold) {
    Tile full;
    // The player is looked up among the configurations and takes its spelling from there. Of
    // "S12x" only the digits 12 become the series, and the fifth part is ignored, yet the SKU
    // field keeps the full text.
    ASSERT_TRUE(full.InitBySKU("Avery-Brooks_2023-24_S12x_ALL-STAR_extra"));
    EXPECT_EQ(full.Player, "Avery Brooks");
    EXPECT_EQ(full.Season, "2023-24");
    EXPECT_EQ(full.Series, "12");
    EXPECT_EQ(full.Level, "ALL-STAR");
    EXPECT_EQ(full.SKU, "Avery-Brooks_2023-24_S12x_ALL-STAR_extra");

    Tile one;
    // A single part is enough when it names a known player. The match ignores case, dashes and the
    // accent, and the fields of the absent parts stay empty.
    ASSERT_TRUE(one.InitBySKU("luka-petrovic"));
    EXPECT_EQ(one.Player, "Luka Petrović");
    EXPECT_EQ(one.Season, "");
    EXPECT_EQ(one.Level, "");

    Tile unknown;
    // The result reports whether the player was found, not whether the tile changed: the SKU is
    // stored before the lookup can fail.
    EXPECT_FALSE(unknown.InitBySKU("Nobody-Here_2023_S1_MVP"));
    EXPECT_EQ(unknown.SKU, "Nobody-Here_2023_S1_MVP") << "the SKU is stored all the same";
    EXPECT_EQ(unknown.Player, "");

    Tile untouched = tileOf("Kept", "", "", "", "KEPT");
    // An empty SKU is turned away before anything is stored, unlike an unknown player.
    EXPECT_FALSE(untouched.InitBySKU(""));
    EXPECT_EQ(untouched.SKU, "KEPT");
}

TEST(ModRecord, TypesComeFromTheNameFirstThenTheTypeThenTheNameItself) {
    // A known word in the name wins over the type field, so "NSCC 2024 Edition" with type "MVP" is
    // NSCC. Founder comes before Autograph when a name has both. "Golden Ticket" says nothing, so
    // its type decides, without regard to case. If neither is known, the name itself is returned
    // in tidied form: "speed-boost" becomes "Speed Boost".
    const std::pair<Mod, const char*> cases[] = {
        {modOf("MVP Mod"), "MVP"},
        {modOf("Founder Autograph"), "Founder"},
        {modOf("Tromograph Signature"), "Autograph"},
        {modOf("NSCC 2024 Edition", "MVP"), "NSCC"},
        {modOf("", "First Mint"), "First Mint"},
        {modOf("Golden Ticket", "findthegold"), "FindTheGold"},
        {modOf("Sticker", "Cosmetic"), "Sticker"},
        {modOf("speed-boost"), "Speed Boost"},
    };
    for (const auto& [mod, type] : cases)
        EXPECT_EQ(mod.MOD_TYPE(), type) << mod.Name << "/" << mod.Type;

    Tile autograph;
    autograph.Mods = std::vector<Mod>{modOf("Tromograph Signature")};
    EXPECT_TRUE(autograph.isAutograph());
    EXPECT_FALSE(autograph.isMVP());
    Tile founder;
    founder.Mods = std::vector<Mod>{modOf("Founder Autograph")};
    EXPECT_TRUE(founder.isAutograph()) << "a founder mod counts as an autograph";
    Tile plain;
    plain.Mods = std::vector<Mod>{modOf("Sticker", "Cosmetic")};
    Tile missing;
    // Makes the list missing, not empty. The questions below must answer no for a tile without a
    // list just as for one with an unrelated mod.
    missing.Mods.reset();
    for (const Tile* t : {&plain, &missing}) {
        EXPECT_FALSE(t->isFirstMint() || t->isMVP() || t->isAutograph() || t->isFindTheGold());
    }
}

TEST(TileRecord, RegistrationDatesAreReadLenientlyAndUnreadableOnesSortFirst) {
    auto at = [](std::string text) {
        Tile t;
        t.DateRegistered = std::move(text);
        return t.registeredDateTime();
    };
    // The formats below name this one instant. An offset is subtracted, so 16:22:10+02:00 is
    // 14:22:10 UTC, and a time without a zone is taken as UTC.
    const auto expected = sys_days{2024y / March / 5} + 14h + 22min + 10s;
    EXPECT_EQ(at("2024-03-05T14:22:10Z"), expected);
    EXPECT_EQ(at("2024-03-05T16:22:10+02:00"), expected);
    EXPECT_EQ(at("2024-03-05 14:22:10"), expected);
    EXPECT_EQ(at("2024-03-05T14:22:10.250Z"), expected + 250ms);
    EXPECT_EQ(at("3/5/2024 2:22:10 PM"), expected);
    EXPECT_EQ(at("Tue, 05 Mar 2024 14:22:10 GMT"), expected);
    EXPECT_EQ(at("March 5, 2024 14:22:10"), expected);
    EXPECT_EQ(at("2024-03-05"), sys_days{2024y / March / 5});
    // Far outside the span of the system clock's nanosecond time points.
    EXPECT_EQ(at("0001-01-01T00:00:00Z"), sys_days{1y / January / 1});
    // 1600 is divisible by 400 and so has a 29 February, unlike 1700, 1800 and 1900.
    EXPECT_EQ(at("1600-02-29"), sys_days{1600y / February / 29});
    EXPECT_EQ(at("9999-12-31T23:59:59Z"), sys_days{9999y / December / 31} + 23h + 59min + 59s);
    // Taking off the hour of offset from 00:30 ends half an hour before year 1 begins, so the
    // result must be able to go below the first date.
    EXPECT_EQ(at("0001-01-01T00:30:00+01:00"), sys_days{1y / January / 1} - 30min);

    // The value that stands for unreadable text. It lies before every date that can be written in
    // four digits, which is what puts such tiles first when sorted.
    const auto earliest = Utils::DateTime::min();
    // Well-formed text can still fail: 30 February, month 13 and hour 25 do not exist, and a time
    // alone has no day. None of them is rolled over into a neighbouring date.
    for (const char* bad :
         {"", "not a date", "2024-02-30T00:00:00Z", "2024-13-01", "12:00", "2024-03-05T25:00:00Z"})
        EXPECT_EQ(at(bad), earliest) << bad;

    std::vector<Tile> tiles(6);
    const char* registered[] = {"9999-12-31", "2024-03-05T14:22:10Z", "soon",
                                "0001-01-01", "2023-01-01",           "1600-06-01"};
    for (std::size_t i = 0; i < tiles.size(); ++i)
        tiles[i].DateRegistered = registered[i];
    // Compares instants, not text; as text, "soon" would come last. The span from year 1 to 9999
    // also shows that the comparison does not overflow.
    std::sort(tiles.begin(), tiles.end(),
              [](const Tile& a, const Tile& b) { return a.registeredDateTime() < b.registeredDateTime(); });
    std::vector<std::string> order;
    for (const Tile& t : tiles)
        order.push_back(t.DateRegistered);
    EXPECT_EQ(order, (std::vector<std::string>{"soon", "0001-01-01", "1600-06-01", "2023-01-01",
                                               "2024-03-05T14:22:10Z", "9999-12-31"}));
}

TEST(RosterRecord, DemoTilesComeFirstAndNeverCountByLevel) {
    // Four tiles for the counts below: "BASIC", no level, "All-Star" and "ALL STAR". Only the last
    // becomes a level other than BASIC, since its space is hyphenated but small letters are not
    // raised.
    const auto roster =
        parseRecord<Roster>(R"({"TromoID": "HVL-7Q2K9M4X", "CognitoUserName": "tromo-a", "TileCount": 4,
        "Tiles": [{"_id": "1", "Level": "BASIC"}, {"_id": "2"}, {"_id": "3", "Level": "All-Star"},
                  {"_id": "4", "Level": "ALL STAR"}],
        "UnassignedMods": [{"_id": 7, "Name": "MVP Mod"}]})");
    ASSERT_TRUE(roster);
    EXPECT_EQ(roster->TileCount, 4);
    ASSERT_EQ(roster->UnassignedMods.size(), 1u);

    std::vector<Tile> demo(2);
    demo[0]._id = "demo-1";
    demo[0].Level = "BASIC";
    demo[0].isDemoRoster = true;
    demo[1]._id = "demo-2";
    demo[1].isDemoRoster = true;
    // The source is static and hands out the address of a local vector. It is replaced by an empty
    // one at the end, so that later rosters do not reach for a vector that is gone.
    Roster::setDemoTilesSource([&demo] { return &demo; });
    // Two demo tiles followed by the roster's own four make six, with the roster's first at index
    // 2.
    const auto all = roster->AllTiles();
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0]._id, "demo-1");
    EXPECT_EQ(all[2]._id, "1");
    // Tiles 1, 2 and 3 count. Both demo tiles would read as BASIC too, so counting them would give
    // 5.
    EXPECT_EQ(roster->CountByLevel(LEVEL::BASIC), 3)
        << "BASIC, missing and mixed-case levels; never the demo tiles";
    EXPECT_EQ(roster->CountByLevel(LEVEL::ALL_STAR), 1);
    Roster::setDemoTilesSource({});
    // With an empty source only the roster's own tiles remain.
    EXPECT_EQ(roster->AllTiles().size(), 4u);
}

TEST(MasterTileRecord, MapsTheDesignAndItsFeatures) {
    JsonReport report;
    // The team and type are called "Tm" and "TYPE" here, not "Team" and "Type" as in a tile. As
    // names are matched exactly, the two records cannot share their JSON.
    const auto tiles = parseRecord<std::vector<MasterTile>>(R"([{"Player": "Zion Hart", "Level": "LEGENDARY",
        "Tm": "Summit Peaks", "Conference": "West", "Division": "Ridge", "Season": "2023-24", "TYPE": "FLASHY", "CP": 96,
        "Slug": "ZH-L-01", "Version": "First Edition", "SKU": "Zion-Hart_2023-24_S1_LEGENDARY",
        "BallinVS": ["12", "9"], "SoftVS": ["4"],
        "Tromos": [{"Title": "Skywalk", "Base": 30, "Descs": ["Leaps over one defender.", "Once a game."]}]}])",
                                                            &report);
    ASSERT_TRUE(tiles);
    const MasterTile& t = tiles->front();
    EXPECT_EQ(t.Tm, "Summit Peaks");
    EXPECT_EQ(t.TYPE, "FLASHY");
    EXPECT_EQ(t.CP, 96);
    EXPECT_EQ(t.BallinVS, (std::vector<std::string>{"12", "9"}));
    ASSERT_EQ(t.Tromos.size(), 1u);
    EXPECT_EQ(t.Tromos[0].Base, 30);
    EXPECT_EQ(t.Tromos[0].Descs.size(), 2u);
    // Unknown names are not reported, so this alone would not show that a member was mapped; the
    // checks of the values do that.
    EXPECT_TRUE(report.empty());
}
