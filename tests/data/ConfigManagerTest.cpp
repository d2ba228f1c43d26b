/*
 * Loads the configuration documents through a content catalogue and checks the resulting tables,
 * the record defaults and the lookups for players, duos and trios. ConfigManager keeps its tables,
 * loaded flags and document references in static members, so the fixture resets them around each
 * test. Its load method sets up a catalogue for a folder, runs the loaders over a number of ticks
 * and returns how many times they called back; the tests then read the static tables. Two tests at
 * record level need none of this.
 */
#include "data/ConfigManager.h"

#include "TestSupport.h"
#include "data/DuoAlleyOop.h"
#include "data/NameMatching.h"
#include "data/RandomHelper.h"
#include "data/Tile.h"
#include "platform/content/ContentCatalogue.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/json/JsonMapper.h"
#include "platform/text/TextHelpers.h"

#include <clocale>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <gtest/gtest.h>

using namespace tromo;
using namespace tromo::platform;

namespace {

// An engine and a content catalogue over a content folder, and the start-up's configuration loading.
struct ConfigLoading : ::testing::Test {
    // The content pack's keys, as the start-up scene's asset manager names them.
    ConfigLoading() {
        // Flags left set by an earlier test would make the loaders call back without reading
        // anything.
        ConfigManager::unload();
        ConfigManager::documentRefs = [] {
            return ConfigManager::DocumentRefs{{"PlayerConfigs"}, {"PlayerList"}, {"TeamList"},
                                               {"DemoRosters"},   {"Duos"},       {"Trios"}};
        };
    }
    ~ConfigLoading() override {
        ConfigManager::unload();
        // References are static too; cleared here, they do not carry over into tests that do not
        // use this fixture.
        ConfigManager::documentRefs = nullptr;
    }

    // Runs LoadLocalConfigAsync over the folder; the number of callbacks it made.
    int load(const std::filesystem::path& contentDir) {
        // The catalogue and its registration as a service last only for this call, so the loads
        // have to finish within the ticks below. The tables are static and can be read after the
        // return.
        ContentCatalogue content(contentDir);
        ScopedServices installed{{.content = &content}};
        bool ready = false;
        content.initialize().then([&](const auto&) { ready = true; });
        // The loaders look documents up in the catalogue, so they start only once it has reported,
        // or after ten ticks at the latest.
        for (int i = 0; i < 10 && !ready; ++i)
            engine.tick(1.0f / 30);
        int callbacks = 0;
        ConfigManager::LoadLocalConfigAsync([&] { ++callbacks; });
        // The loop runs all 60 ticks, two simulated seconds, and does not stop at the first
        // callback. A second callback would therefore be counted and fail the tests that expect 1.
        for (int i = 0; i < 60; ++i)
            engine.tick(1.0f / 30);
        return callbacks;
    }

    Engine engine;
};

// Compares neighbours with English collation, the order used for names, since a plain byte
// comparison would place accented letters after "z". Equal names are allowed, and a list of none
// or one counts as sorted.
bool sortedByName(const std::vector<PlayerConfig>& configs) {
    const text::Collator order("en");
    for (std::size_t i = 1; i < configs.size(); ++i) {
        if (order.compare(configs[i - 1].NAME, configs[i].NAME) > 0)
            return false;
    }
    return true;
}

} // namespace

TEST_F(ConfigLoading, TheSixDocumentsOfTheContentPackLoadOnceAndSort) {
    ASSERT_EQ(load(TROMO_CONTENT_DIR), 1);
    EXPECT_TRUE(ConfigManager::isPlayerConfigLoaded && ConfigManager::isPlayerListLoaded &&
                ConfigManager::isTeamListLoaded && ConfigManager::isDemoRostersLoaded &&
                ConfigManager::isDuoLoaded && ConfigManager::isTrioLoaded);
    ASSERT_TRUE(ConfigManager::playerConfigs && ConfigManager::teamList && ConfigManager::demoRosters &&
                ConfigManager::duos && ConfigManager::trios);
    EXPECT_GE(ConfigManager::playerConfigs->size(), 40u);
    // Players are ordered by collation, while the two lists below use the elements' own less-than.
    EXPECT_TRUE(sortedByName(*ConfigManager::playerConfigs));
    EXPECT_TRUE(std::is_sorted(ConfigManager::teamList->begin(), ConfigManager::teamList->end()));
    EXPECT_TRUE(std::is_sorted(ConfigManager::demoRosters->begin(), ConfigManager::demoRosters->end()));
    EXPECT_FALSE(ConfigManager::playerList.at("BASIC").empty());
    EXPECT_EQ(ConfigManager::playerTypes,
              (std::vector<std::string>{"ASSAULT", "DEFENSIVE", "FLASHY", "HIGH IQ", "HUSTLE", "MARKSMAN",
                                        "POWER", "ROGUE", "SUPPORT", "TANK", "VERSATILE"}));
    // Every demo SKU names a configured player, so every demo tile can be made.
    for (const std::string& sku : *ConfigManager::demoRosters) {
        Tile demo;
        EXPECT_TRUE(demo.InitBySKU(sku)) << sku;
    }

    // A second run of the loaders finds the flags set: it only calls back again.
    const std::size_t count = ConfigManager::playerConfigs->size();
    // Removing one entry marks the table: a reload would bring back the full count, so finding one
    // fewer afterwards shows that the table was left alone.
    ConfigManager::playerConfigs->pop_back();
    EXPECT_EQ(load(TROMO_CONTENT_DIR), 1);
    EXPECT_EQ(ConfigManager::playerConfigs->size(), count - 1);
}

TEST_F(ConfigLoading, MissingAndBrokenDocumentsStillCallBackOnceAndLeaveTheirTablesMissing) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tromo-config-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "config");
    // Only three of the six documents are in this catalogue, so the other three cannot be found.
    // Of those listed, PlayerConfigs can be read, TeamList is not JSON at all, and Duos is valid
    // JSON but an object where a list is expected.
    std::ofstream(dir / "catalog.json") << R"({"entries": [
        {"key": "PlayerConfigs", "kind": "text", "path": "config/PlayerConfigs.json", "labels": []},
        {"key": "TeamList", "kind": "text", "path": "config/TeamList.json", "labels": []},
        {"key": "Duos", "kind": "text", "path": "config/Duos.json", "labels": []}]})";
    std::ofstream(dir / "config/PlayerConfigs.json")
        << R"([{"NAME": "Only One", "BASIC_COUNT": 7, "IS_TILE": "yes"}])";
    std::ofstream(dir / "config/TeamList.json") << "{not json";
    std::ofstream(dir / "config/Duos.json") << R"({"players": []})";
    // Capturing starts before the load, since the messages looked for below are logged while it
    // runs.
    tromo::testing::LogCapture log;
    EXPECT_EQ(load(dir), 1);
    std::filesystem::remove_all(dir);

    ASSERT_TRUE(ConfigManager::playerConfigs);
    const PlayerConfig& only = ConfigManager::playerConfigs->front();
    EXPECT_EQ(only.BASIC_COUNT, "7") << "an integer where text is expected becomes its text";
    EXPECT_FALSE(only.IS_TILE) << "a member of the wrong kind keeps its default";
    EXPECT_FALSE(ConfigManager::teamList);
    EXPECT_FALSE(ConfigManager::duos);
    EXPECT_FALSE(ConfigManager::trios);
    EXPECT_TRUE(ConfigManager::playerList.empty());
    EXPECT_FALSE(ConfigManager::getDuosByPlayerConfig(&only)) << "no table, no answer";
    // The broken document has to be named in some log line; its wording is left open.
    bool named = false;
    for (const auto& line : log.lines)
        named = named || line.find("TeamList") != std::string::npos;
    EXPECT_TRUE(named);
}

TEST_F(ConfigLoading, WithoutTheAssetManagersReferencesNothingLoadsAndStartUpStillGetsItsCallback) {
    // Undoes what the fixture's constructor set, so the loaders have no references to start from.
    ConfigManager::documentRefs = nullptr;
    tromo::testing::LogCapture log;
    EXPECT_EQ(load(TROMO_CONTENT_DIR), 1);
    EXPECT_FALSE(ConfigManager::playerConfigs || ConfigManager::teamList || ConfigManager::duos);
    // The flag therefore tells that a load was begun, not that the table is there; code that needs
    // the table has to test the table itself.
    EXPECT_TRUE(ConfigManager::isPlayerConfigLoaded) << "the flag is set before the load is tried";
    bool named = false;
    for (const auto& line : log.lines)
        named = named || line.find("no content reference PlayerConfigsRef") != std::string::npos;
    EXPECT_TRUE(named);
}

TEST(PlayerConfigRecord, DefaultsCountsAndHeightFollowTheTable) {
    PlayerConfig fresh;
    EXPECT_EQ(fresh.HAND, "R");
    EXPECT_TRUE(fresh.IS_PLAYER);
    EXPECT_TRUE(fresh.IS_READY);
    EXPECT_EQ(fresh.GAME, "HVL");
    EXPECT_TRUE(fresh.IS_HVL());
    // The defaults differ by level: 8 for BASIC and 6 for ALL_HVL.
    EXPECT_EQ(fresh.getAnimCount(LEVEL::BASIC), 8);
    EXPECT_EQ(fresh.getAnimCount(LEVEL::ALL_HVL), 6);
    EXPECT_EQ(fresh.height(), 1.0f);

    // Counts arrive as text and are converted when asked for. The record mixes usable text with
    // missing, empty, too large and non-numeric values; each of the unusable ones falls back to 5
    // below.
    const auto mapped = parseRecord<PlayerConfig>(
        R"({"NAME": "Avery Brooks", "MVP_COUNT": "", "BASIC_COUNT": "4", "CHAMPION_COUNT": "12", "LEGENDARY_COUNT": "x",
            "HEIGHT": "3.0", "HAND": "L"})");
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->RISING_STAR_COUNT, "5") << "left out: the default";
    EXPECT_EQ(mapped->getAnimCount(LEVEL::MVP), 5) << "empty text";
    // The only count of 4 in the record is BASIC_COUNT, and these three levels all answer with it.
    EXPECT_EQ(mapped->getAnimCount(LEVEL::ROOKIE), 4);
    EXPECT_EQ(mapped->getAnimCount(LEVEL::ALL_TIME_GREAT), 4);
    EXPECT_EQ(mapped->getAnimCount(LEVEL::ALL_PRO), 4);
    EXPECT_EQ(mapped->getAnimCount(LEVEL::CHAMPION), 5) << "out of 0 to 9";
    EXPECT_EQ(mapped->getAnimCount(LEVEL::LEGENDARY), 5) << "not a number";
    EXPECT_TRUE(mapped->isLeftHand());
    // The height is text as well; "3.0" comes out as 1.5.
    EXPECT_FLOAT_EQ(mapped->height(), 1.5f);
    // The point is the separator whatever the locale says.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale returns null and changes nothing if the system lacks the locale, and the check is
    // then skipped. With a German locale the decimal separator is a comma, so a conversion that
    // follows the locale would stop at the point in "3.0".
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        EXPECT_FLOAT_EQ(mapped->height(), 1.5f);
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_NUMERIC, previous.c_str());

    PlayerConfig meeting;
    meeting.GAME = "ZEK";
    // For this game the level makes no difference: BASIC gives 6 here, not the 8 of a fresh
    // record.
    for (LEVEL level : {LEVEL::BASIC, LEVEL::MVP, LEVEL::LEGENDARY})
        EXPECT_EQ(meeting.getAnimCount(level), 6);
    meeting.GAME = "GMW";
    EXPECT_TRUE(meeting.IS_MEETING());

    PlayerConfig box;
    box.players = {"A", "B"};
    box.s2_players = {"C"};
    // Only 2 selects the second list; 1 and the unlisted 3 both give the first.
    EXPECT_EQ(box.getPlayers(2), box.s2_players);
    EXPECT_EQ(box.getPlayers(1), box.players);
    EXPECT_EQ(box.getPlayers(3), box.players);
}

TEST_F(ConfigLoading, LookupsAndContactRulesOverTheSampleDocuments) {
    ASSERT_EQ(load(TROMO_CONTENT_DIR), 1);
    const PlayerConfig* jordanPike = ConfigManager::getPlayerConfigByPlayerName("Jordan Pike");
    const PlayerConfig* jordanVale = ConfigManager::getPlayerConfigByPlayerName("Jordan Vale");
    ASSERT_TRUE(jordanPike && jordanVale);
    EXPECT_FALSE(ConfigManager::getPlayerConfigByPlayerName("jordan pike")) << "exact, case counts";
    // Unlike the exact lookup above, this one ignores case and accepts part of a name. "jordan"
    // fits both players, and Pike sorts before Vale, so the result depends on the table being
    // sorted.
    EXPECT_EQ(ConfigManager::getPlayerConfigByName("jordan"), jordanPike) << "the alphabetically first";
    EXPECT_EQ(ConfigManager::getPlayerConfigByName("mjr")->NAME, "Malik Johnson-Reyes") << "by alias";
    // The accent is ignored in the comparison, so a plain "c" finds "ć".
    EXPECT_EQ(ConfigManager::getPlayerConfigByName("Luka Petrovic")->NAME, "Luka Petrović");
    // The full text matches no one; its second word, "Zion-Hart", does, with the hyphen treated
    // like the space in "Zion Hart".
    EXPECT_EQ(ConfigManager::findPlayerConfig("Coach Zion-Hart")->NAME, "Zion Hart") << "by its second word";
    EXPECT_FALSE(ConfigManager::findPlayerConfig("Nobody"));

    // One entry that names both players cannot pair them; one entry for each can.
    const auto duos = ConfigManager::getDuosByPlayerConfig(jordanVale);
    ASSERT_TRUE(duos);
    bool single = false, pair = false;
    // The size of `players` counts the entries of a duo, not its people, because one entry may
    // name several players.
    for (const Duo* duo : *duos) {
        if (duo->players.size() == 1)
            single = !duo->canDuo(jordanVale, jordanPike);
        if (duo->players.size() == 2)
            pair = duo->canDuo(jordanVale, jordanPike) && duo->trigger == "DUO_MIRROR";
    }
    EXPECT_TRUE(single);
    EXPECT_TRUE(pair);
    EXPECT_FALSE(duos->front()->canDuo(jordanVale, jordanVale)) << "the same configuration twice";
    EXPECT_FALSE(duos->front()->canDuo(jordanVale, nullptr));

    const PlayerConfig* kenji = ConfigManager::getPlayerConfigByName("Kenji Arata");
    const PlayerConfig* omar = ConfigManager::getPlayerConfigByName("Omar Haddad");
    const auto kenjiDuos = ConfigManager::getDuosByPlayerConfig(kenji);
    ASSERT_TRUE(kenjiDuos && kenjiDuos->size() == 1);
    // The pair is accepted in either order, so callers need not know which player fills which
    // entry.
    EXPECT_TRUE(kenjiDuos->front()->canDuo(kenji, omar));
    EXPECT_TRUE(kenjiDuos->front()->canDuo(omar, kenji));
    EXPECT_EQ(kenjiDuos->front()->DuoAnimCount(), 3);

    // The disabled trio is never offered, even though its players match.
    const PlayerConfig* jalen = ConfigManager::getPlayerConfigByName("Jalen Pierce");
    // A known player without a usable trio gets an answer that is present but empty. That differs
    // from the missing answer for a null player or a table that was not loaded, and callers have
    // to tell the two apart.
    ASSERT_TRUE(ConfigManager::getTriosByPlayerConfig(jalen));
    EXPECT_TRUE(ConfigManager::getTriosByPlayerConfig(jalen)->empty());
    const auto trios = ConfigManager::getTriosByPlayerConfig(kenji);
    ASSERT_EQ(trios->size(), 1u);
    EXPECT_TRUE(trios->front()->canTrio(kenji, ConfigManager::getPlayerConfigByName("Tobias Engel")));
    EXPECT_FALSE(ConfigManager::getDuosByPlayerConfig(nullptr));

    // The fixed seed makes the draws repeatable. Each of the 50 is compared only with the one
    // before it: an immediate repeat is ruled out, but an earlier value may come back.
    RandomHelper::seed(7);
    std::string previous = ConfigManager::getRandomBasic();
    for (int i = 0; i < 50; ++i) {
        const std::string next = ConfigManager::getRandomBasic();
        EXPECT_NE(next, previous);
        previous = next;
    }
    EXPECT_FLOAT_EQ(ConfigManager::gameConfigs().CONTACT_DISTANCE(), 2.0f);
}

TEST(DuoAlleyOopRecord, CopiesThePairFromTheDocumentFieldsThatArePresent) {
    DuoAlleyOop pair;
    // Keys other than the two known ones are ignored.
    pair.init({{"Passer", "Marcus Vale"}, {"Dunker", "Zion Hart"}, {"Other", "x"}});
    EXPECT_EQ(pair.Passer, "Marcus Vale");
    EXPECT_EQ(pair.Dunker, "Zion Hart");
    // A second init overwrites only what it is given: without "Passer" in the input the earlier
    // "Marcus Vale" stays.
    pair.init({{"Dunker", "Elijah Stone"}});
    EXPECT_EQ(pair.Passer, "Marcus Vale");
    EXPECT_EQ(pair.Dunker, "Elijah Stone");
    EXPECT_EQ(DuoAlleyOop{}.Passer, "");
}
