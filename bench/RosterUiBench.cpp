// The roster grid's hot paths over large catalogues: showing a roster (grouping 2,000 owned tiles into their
// designs' items and ordering them), re-sorting, filtering by a keyword, and one app frame of the page while
// its list scrolls.

#include "platform/content/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Services.h"
#include "platform/json/JsonMapper.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/ScrollRect.h"
#include "roster_api/RosterManager.h"
#include "roster_ui/RosterHomeContentContainer.h"
#include "roster_ui/RosterItem.h"
#include "tests/support/TestApp.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using namespace tromo;
using namespace tromo::platform;

const char* const kLevels[] = {"BASIC", "ROOKIE",   "RISING-STAR", "ALL-STAR", "ALL-HVL",
                               "MVP",   "CHAMPION", "LEGENDARY",   "ALL-PRO",  "ALL-TIME-GREAT"};
const char* const kTeams[] = {"Summit Peaks", "Iron Valley Miners", "Lakeshore Lynx", "Capital Comets",
                              "Bayside Mariners", "North Ridge Owls", "Desert Mesa Falcons", "Harbor City Herons"};
constexpr int kOwnedTiles = 2000;

std::string designSku(int i) {
    return "Player-" + std::to_string(i) + "_2023-24_S" + std::to_string(1 + i % 3) + "_" + kLevels[i % 10];
}

// 2,000 tiles spread over the catalogue; every tenth tile a second copy of the design before it.
std::string rosterReply(int designs) {
    nlohmann::json roster = {{"TromoID", "TR-1"}, {"CognitoUserName", "u"}, {"Email", "u@example.org"},
                             {"TileCount", kOwnedTiles}, {"UnassignedMods", nlohmann::json::array()}};
    auto& list = roster["Tiles"] = nlohmann::json::array();
    for (int i = 0; i < kOwnedTiles; ++i) {
        const int design = static_cast<int>((static_cast<long long>(i % 10 == 9 ? i - 1 : i) * 7919) % designs);
        list.push_back({{"_id", "T" + std::to_string(100000000 + i)},
                        {"Player", "Player " + std::to_string(design)},
                        {"Level", kLevels[design % 10]},
                        {"Season", "2023-24"},
                        {"Series", std::to_string(1 + design % 3)},
                        {"SKU", designSku(design)},
                        {"Favorite", i % 97 == 0},
                        {"CP", 50 + i % 50},
                        {"Team", kTeams[design % 8]},
                        {"Type", "GUARD"},
                        {"DateRegistered", "2024-03-" + std::to_string(10 + i % 18) + "T10:00:00Z"}});
    }
    return roster.dump();
}

// The app past start-up with a catalogue of `designs` pictures, a 2,000-tile roster and the roster page
// built under a canvas. One at a time: a new size replaces the previous app.
struct Page {
    int designs = 0;
    std::unique_ptr<testing::TestApp> app;
    RosterHomeContentContainer* page = nullptr;

    static Page& of(int designs) {
        static Page current;
        if (current.designs != designs) {
            current.app.reset();
            current.build(designs);
        }
        return current;
    }

    void build(int count) {
        designs = count;
        Log::setSink([](LogLevel, std::string_view) {});
        testing::TestApp::Options options;
        options.offline = true;
        app = std::make_unique<testing::TestApp>(options);
        app->reachHomeOrLogin(60);
        RosterManager& roster = *RosterManager::instance;
        roster.playerIconSprites.clear();
        for (int i = 0; i < count; ++i)
            roster.playerIconSprites.push_back(std::make_shared<const Picture>(Picture::named(designSku(i), 240, 320)));
        roster.setRosterResult(parseRecord<Roster>(rosterReply(count)));

        GameObject& canvas = GameObject::Create("BenchCanvas", nullptr, TransformKind::Rect);
        canvas.AddComponent<Canvas>().sortingOrder = 50;
        canvas.AddComponent<CanvasScaler>();
        canvas.rectTransform()->stretchToParent();
        auto load = services().content->load<PrefabAsset>("RosterPage");
        app->runUntil([&] { return load.isDone(); }, 2);
        GameObject* object = Instantiate(load.result()->prefab, &canvas);
        page = object->GetComponent<RosterHomeContentContainer>();
        page->itemsPerFrame = 1000;
        app->runUntil([&] { return !page->initCoroutine && !page->gridItems().empty(); }, 120);
        app->step(2);
    }
};

void updateDisplay(benchmark::State& state) {
    Page& p = Page::of(static_cast<int>(state.range(0)));
    const Roster& roster = RosterManager::instance->getRosterResult();
    for (auto _ : state) p.page->UpdateDisplay(roster);
    state.counters["owned items"] = static_cast<double>(p.page->allActiveItems.size());
}

void sortBy(benchmark::State& state) {
    Page& p = Page::of(static_cast<int>(state.range(0)));
    const auto type = static_cast<ROSTER_SORT_TYPE>(state.range(1));
    for (auto _ : state) p.page->sort(type);
}

void searchFilter(benchmark::State& state) {
    Page& p = Page::of(static_cast<int>(state.range(0)));
    // Two keywords in turn, since the same keyword twice filters nothing the second time.
    const std::string keywords[] = {"player 12", "Player-3"};
    int k = 0;
    for (auto _ : state) p.page->searchFilter(keywords[k++ % 2]);
    p.page->searchFilter("");
}

// One app frame (every component's update, the page's culling and placing) while the list scrolls by a
// third of a row per frame.
void scrollFrame(benchmark::State& state) {
    Page& p = Page::of(static_cast<int>(state.range(0)));
    p.page->sort(ROSTER_SORT_TYPE::All);
    RectTransform& content = *p.page->itemContainer;
    const float range = content.sizeDelta.y - 1400;
    float y = 0;
    for (auto _ : state) {
        y += p.page->cellSize.y / 3;
        if (y > range) y = 0;
        content.anchoredPosition.y = y;
        p.app->step(1);
    }
    state.counters["items in view"] = static_cast<double>(p.page->itemsInView().size());
}

// Sizes in turn, so that each catalogue is built once.
const int registered = [] {
    for (int designs : {1000, 5000, 20000}) {
        benchmark::RegisterBenchmark("BM_UpdateDisplay", updateDisplay)->Arg(designs)->Unit(benchmark::kMillisecond);
        for (ROSTER_SORT_TYPE type : {ROSTER_SORT_TYPE::All, ROSTER_SORT_TYPE::TEAM, ROSTER_SORT_TYPE::LEVEL,
                                      ROSTER_SORT_TYPE::DATE})
            benchmark::RegisterBenchmark("BM_Sort", sortBy)
                ->Args({designs, static_cast<int>(type)})
                ->ArgNames({"designs", "type"})
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_SearchFilter", searchFilter)->Arg(designs)->Unit(benchmark::kMillisecond);
        if (designs == 5000)
            benchmark::RegisterBenchmark("BM_ScrollFrame", scrollFrame)->Arg(designs)->Unit(benchmark::kMillisecond);
    }
    return 0;
}();

} // namespace
