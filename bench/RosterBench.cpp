// The roster client's hot paths: mapping a large roster reply, and the design lookups of the roster grid
// and the AR badges over a large catalogue.

#include "roster_api/RosterManager.h"
#include "tests/support/TestApp.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using namespace tromo;

// Measures parsing a generated roster reply, then three kinds of lookup against a running app
// filled with generated data. The same number-to-SKU function names both the catalogue's pictures
// and the roster's tiles, so a number picked in a benchmark is known to exist in either. The
// lookups share one app, built by whichever runs first, while the parsing benchmark needs none.
const char* const kLevels[] = {"BASIC", "ROOKIE",   "RISING-STAR", "ALL-STAR", "ALL-HVL",
                               "MVP",   "CHAMPION", "LEGENDARY",   "ALL-PRO",  "ALL-TIME-GREAT"};

std::string player(int i) {
    return "Player " + std::to_string(i);
}
// Series and level follow from the number: 17 gives Player-17_2023-24_S3_LEGENDARY, as 1 + 17 % 3
// is 3 and entry 7 is LEGENDARY.
std::string sku(int i) {
    return "Player-" + std::to_string(i) + "_2023-24_S" + std::to_string(1 + i % 3) + "_" + kLevels[i % 10];
}

// Players repeat after 400 tiles, so 2,000 tiles give each player five. Those five share a level,
// because 400 is a multiple of 10, but differ in SKU: tile 417 belongs to Player 17 and carries
// the SKU of design 417.
std::string rosterReply(int tiles) {
    nlohmann::json roster = {{"TromoID", "TR-1"},
                             {"CognitoUserName", "u"},
                             {"Email", "u@example.org"},
                             {"TileCount", tiles},
                             {"UnassignedMods", nlohmann::json::array()}};
    auto& list = roster["Tiles"] = nlohmann::json::array();
    for (int i = 0; i < tiles; ++i)
        list.push_back(
            {{"_id", "T" + std::to_string(100000000 + i)},
             {"Player", player(i % 400)},
             {"Level", kLevels[i % 10]},
             {"Season", 2023},
             {"Series", 1 + i % 3},
             {"SKU", sku(i % 5000)},
             {"Favorite", i % 7 == 0},
             {"CP", 80},
             {"DateRegistered", "2024-03-01T10:00:00Z"},
             {"Mods", {{{"_id", i}, {"Name", "Autograph"}, {"Type", "Autograph"}, {"ModID", "M"}}}}});
    return roster.dump();
}

void BM_MapRosterReply2000(benchmark::State& state) {
    // The text is built outside the loop, so that only the parsing is timed.
    const std::string text = rosterReply(2000);
    for (auto _ : state) {
        auto roster = platform::parseRecord<Roster>(text);
        benchmark::DoNotOptimize(roster);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MapRosterReply2000)->Unit(benchmark::kMillisecond);

// The app past start-up with a 5,000-design catalogue of pictures and a 2,000-tile roster.
struct Catalogue {
    std::unique_ptr<testing::TestApp> app;
    RosterManager* roster = nullptr;
    Catalogue() {
        testing::TestApp::Options options;
        options.offline = true;
        app = std::make_unique<testing::TestApp>(options);
        app->reachHomeOrLogin(60);
        // Taken after start-up has run; the pointer is borrowed, not owned.
        roster = RosterManager::instance.get();
        // Emptied first so that lookups run over exactly the 5,000 generated designs. The roster's
        // tiles use the SKUs of the first 2,000.
        roster->playerIconSprites.clear();
        for (int i = 0; i < 5000; ++i)
            roster->playerIconSprites.push_back(
                std::make_shared<const Picture>(Picture::named(sku(i), 96, 128)));
        roster->setRosterResult(platform::parseRecord<Roster>(rosterReply(2000)));
    }
    static Catalogue& get() {
        // The benchmark library may call a function several times while settling the iteration
        // count, and the static spares a new start-up each time.
        static Catalogue catalogue;
        return catalogue;
    }
};

void BM_GetItemSprite5000(benchmark::State& state) {
    Catalogue& c = Catalogue::get();
    Tile exact;
    // Design 4321 belongs to Player 321 and sits late in the catalogue.
    exact.Player = player(4321 % 400);
    exact.SKU = sku(4321);
    Tile loose;
    loose.Player = "Nobody Known";
    loose.Level = "MVP";
    // Argument 0 asks with a SKU that is in the catalogue; argument 1 asks with no SKU, an unknown
    // player and just a level.
    const Tile* tile = state.range(0) == 0 ? &exact : &loose;
    for (auto _ : state)
        benchmark::DoNotOptimize(c.roster->getItemSprite(tile));
}
BENCHMARK(BM_GetItemSprite5000)->Arg(0)->Arg(1)->ArgNames({"miss"})->Unit(benchmark::kMicrosecond);

void BM_GetTilesForTarget(benchmark::State& state) {
    Catalogue& c = Catalogue::get();
    // Both numbers are below 2,000, so each SKU has a picture and one owned tile.
    const std::vector<std::string> skus = {sku(17), sku(1017)};
    for (auto _ : state)
        benchmark::DoNotOptimize(c.roster->getTiles(skus));
}
BENCHMARK(BM_GetTilesForTarget)->Unit(benchmark::kMicrosecond);

void BM_GetTilesForPlayerLevel(benchmark::State& state) {
    Catalogue& c = Catalogue::get();
    PlayerConfig config;
    config.NAME = player(17);
    // Passed by address below, so it must outlive the loop.
    const std::vector<LEVEL> others = {LEVEL::MVP};
    for (auto _ : state)
        benchmark::DoNotOptimize(c.roster->getTiles(config, LEVEL::ALL_STAR, "S2", &others));
}
BENCHMARK(BM_GetTilesForPlayerLevel)->Unit(benchmark::kMicrosecond);

} // namespace
