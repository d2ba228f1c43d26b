// The roster grid's hot paths over large catalogues: showing a roster (grouping 2,000 owned tiles into their
// designs' items and ordering them), re-sorting, filtering by a keyword, and one frame of the page while its
// list scrolls, headless and drawn by the desktop front end offscreen.

#include "app/BuildSettings.h"
#include "data/PlayerPrefConstants.h"
#include "host/AppHost.h"
#include "platform/content/Assets.h"
#include "platform/desktop/DesktopDevice.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/UiRenderer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Services.h"
#include "platform/json/JsonMapper.h"
#include "platform/store/Preferences.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/ScrollRect.h"
#include "roster_api/RosterManager.h"
#include "roster_ui/RosterHomeContentContainer.h"
#include "roster_ui/RosterItem.h"
#include "tests/support/TestApp.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using namespace tromo;
using namespace tromo::platform;

const char* const kLevels[] = {"BASIC", "ROOKIE",   "RISING-STAR", "ALL-STAR", "ALL-HVL",
                               "MVP",   "CHAMPION", "LEGENDARY",   "ALL-PRO",  "ALL-TIME-GREAT"};
const char* const kTeams[] = {"Summit Peaks",        "Iron Valley Miners", "Lakeshore Lynx",
                              "Capital Comets",      "Bayside Mariners",   "North Ridge Owls",
                              "Desert Mesa Falcons", "Harbor City Herons"};
constexpr int kOwnedTiles = 2000;

std::string designSku(int i) {
    return "Player-" + std::to_string(i) + "_2023-24_S" + std::to_string(1 + i % 3) + "_" + kLevels[i % 10];
}

// 2,000 tiles spread over the catalogue; every tenth tile a second copy of the design before it.
std::string rosterReply(int designs) {
    nlohmann::json roster = {{"TromoID", "TR-1"},
                             {"CognitoUserName", "u"},
                             {"Email", "u@example.org"},
                             {"TileCount", kOwnedTiles},
                             {"UnassignedMods", nlohmann::json::array()}};
    auto& list = roster["Tiles"] = nlohmann::json::array();
    for (int i = 0; i < kOwnedTiles; ++i) {
        const int design =
            static_cast<int>((static_cast<long long>(i % 10 == 9 ? i - 1 : i) * 7919) % designs);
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

    static Page& current() {
        static Page page;
        return page;
    }
    static Page& of(int designs) {
        Page& current = Page::current();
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
        fillCatalogue(count);
        page = openPage([&](int frames) { app->step(frames); });
    }

    // A catalogue of `count` designs and the 2,000-tile roster over it.
    static void fillCatalogue(int count) {
        RosterManager& roster = *RosterManager::instance;
        roster.playerIconSprites.clear();
        for (int i = 0; i < count; ++i)
            roster.playerIconSprites.push_back(
                std::make_shared<const Picture>(Picture::named(designSku(i), 240, 320)));
        roster.setRosterResult(parseRecord<Roster>(rosterReply(count)));
    }

    // The roster page under a canvas of its own, built and showing the roster.
    static RosterHomeContentContainer* openPage(const std::function<void(int)>& frames) {
        GameObject& canvas = GameObject::Create("BenchCanvas", nullptr, TransformKind::Rect);
        canvas.AddComponent<Canvas>().sortingOrder = 50;
        canvas.AddComponent<CanvasScaler>();
        canvas.rectTransform()->stretchToParent();
        auto load = services().content->load<PrefabAsset>("RosterPage");
        for (int i = 0; i < 60 && !load.isDone(); ++i)
            frames(1);
        GameObject* object = Instantiate(load.result()->prefab, &canvas);
        auto* built = object->GetComponent<RosterHomeContentContainer>();
        built->itemsPerFrame = 1000;
        for (int i = 0; i < 600 && (built->initCoroutine || built->gridItems().empty()); ++i)
            frames(1);
        frames(2);
        return built;
    }
};

// Moves the list on by a third of a row, back to the top at the end.
void scrollOn(RosterHomeContentContainer& page, float& y) {
    RectTransform& content = *page.itemContainer;
    y += page.cellSize.y / 3;
    if (y > content.sizeDelta.y - 1400)
        y = 0;
    content.anchoredPosition.y = y;
}

void updateDisplay(benchmark::State& state) {
    Page& p = Page::of(static_cast<int>(state.range(0)));
    const Roster& roster = RosterManager::instance->getRosterResult();
    for (auto _ : state)
        p.page->UpdateDisplay(roster);
    state.counters["owned items"] = static_cast<double>(p.page->allActiveItems.size());
}

void sortBy(benchmark::State& state) {
    Page& p = Page::of(static_cast<int>(state.range(0)));
    const auto type = static_cast<ROSTER_SORT_TYPE>(state.range(1));
    for (auto _ : state)
        p.page->sort(type);
}

void searchFilter(benchmark::State& state) {
    Page& p = Page::of(static_cast<int>(state.range(0)));
    // Two keywords in turn, since the same keyword twice filters nothing the second time.
    const std::string keywords[] = {"player 12", "Player-3"};
    int k = 0;
    for (auto _ : state)
        p.page->searchFilter(keywords[k++ % 2]);
    p.page->searchFilter("");
}

// One app frame (every component's update, the page's culling and placing) while the list scrolls by a
// third of a row per frame.
void scrollFrame(benchmark::State& state) {
    Page& p = Page::of(static_cast<int>(state.range(0)));
    p.page->sort(ROSTER_SORT_TYPE::All);
    float y = 0;
    for (auto _ : state) {
        scrollOn(*p.page, y);
        p.app->step(1);
    }
    state.counters["items in view"] = static_cast<double>(p.page->itemsInView().size());
}

// The same frame on the desktop front end: the app's frame, then the page drawn offscreen at 1080 x 1920.
void scrollFrameDrawn(benchmark::State& state) {
    // One app at a time.
    Page::current().app.reset();
    Page::current().designs = 0;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Log::setSink([](LogLevel, std::string_view) {});
    BuildSettings::install(BuildSettings{});
    DesktopWindow window({"bench", 960});
    if (!window.isOpen()) {
        state.SkipWithError("no offscreen window");
        return;
    }
    AppOptions options;
    options.contentDir = TROMO_CONTENT_DIR;
    options.randomSeed = 1;
    AppHost host(options, [] { return std::make_unique<DesktopDevice>(NetworkReachability::NotReachable); });
    UiRenderer renderer(window.renderer());
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            window.beginFrame(host.engine());
            host.tick(1.0f / 30);
            renderer.draw(window.canvasWidth(), window.canvasHeight(), 0);
        }
    };
    host.preferences().setInt(PlayerPrefConstants::IS_FRESH_INSTALL, 1);
    host.launch();
    for (int i = 0; i < 900; ++i) {
        frames(1);
        if (Scene* scene = host.engine().activeScene(); scene && scene->name() == "Login")
            break;
    }
    Page::fillCatalogue(static_cast<int>(state.range(0)));
    RosterHomeContentContainer* page = Page::openPage(frames);
    float y = 0;
    // Once through the list (three frames a row), so that every picture name has been looked up by the
    // renderer before the frames are timed.
    const int rows = (static_cast<int>(state.range(0)) + page->columns - 1) / page->columns;
    for (int i = 0; i < 3 * rows + 10; ++i) {
        scrollOn(*page, y);
        frames(1);
    }
    for (auto _ : state) {
        scrollOn(*page, y);
        frames(1);
        SDL_RenderFlush(window.renderer());
    }
    state.counters["items in view"] = static_cast<double>(page->itemsInView().size());
    Log::setSink({});
}

// Sizes in turn, so that each catalogue is built once.
const int registered = [] {
    for (int designs : {1000, 5000, 20000}) {
        benchmark::RegisterBenchmark("BM_UpdateDisplay", updateDisplay)
            ->Arg(designs)
            ->Unit(benchmark::kMillisecond);
        for (ROSTER_SORT_TYPE type :
             {ROSTER_SORT_TYPE::All, ROSTER_SORT_TYPE::TEAM, ROSTER_SORT_TYPE::LEVEL, ROSTER_SORT_TYPE::DATE})
            benchmark::RegisterBenchmark("BM_Sort", sortBy)
                ->Args({designs, static_cast<int>(type)})
                ->ArgNames({"designs", "type"})
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_SearchFilter", searchFilter)
            ->Arg(designs)
            ->Unit(benchmark::kMillisecond);
        if (designs == 5000)
            benchmark::RegisterBenchmark("BM_ScrollFrame", scrollFrame)
                ->Arg(designs)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_ScrollFrameDrawnOffscreen", scrollFrameDrawn)
        ->Arg(5000)
        ->Unit(benchmark::kMillisecond);
    return 0;
}();

} // namespace
