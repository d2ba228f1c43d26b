#pragma once

#include "app/BasePopup.h"
#include "ar/ARAssetManager.h"
#include "ar/ARController.h"
#include "ar/ARTargetTiersPopup.h"
#include "ar/ARViewManager.h"
#include "ar/BadgeManager.h"
#include "ar/ImageTargetItem.h"
#include "ar/LevelButtonARTargetTiersPopup.h"
#include "data/ConfigManager.h"
#include "data/Roster.h"
#include "home/EventManager.h"
#include "platform/clouddb/CloudApp.h"
#include "platform/clouddb/FakeCloudDatabase.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefab.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "roster_api/RosterManager.h"
#include "tests/support/TestApp.h"
#include "tests/units/FigureFixture.h"
#include "units/BaseUnit.h"
#include "versus/GamePlayManager.h"

#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tromo::testing {

// Target names of the content pack's AR controller (printed designs of the tracker datasets).
namespace targets {
inline const std::string AVERY = "Avery-Brooks_2023-24_S1_ALL-STAR";
inline const std::string MARCUS = "Marcus-Vale_2024-25_S2_BASIC";
inline const std::string MARCUS_ALL_STAR = "Marcus-Vale_2024-25_S2_ALL-STAR";
inline const std::string ZION = "Zion-Hart_2023-24_S1_LEGENDARY";
inline const std::string KENJI = "Kenji-Arata_2023-24_S2_MVP";
inline const std::string THEO = "Theo-Lindqvist_2023-24_S2_ALL-HVL";
inline const std::string JALEN = "Jalen-Pierce_2023-24_S1_ROOKIE";
inline const std::string RAFAEL = "Rafael-Moreno_2024-25_S1_ALL-PRO";
inline const std::string NOAH = "Noah-Castellano_2024-25_S1_BASIC";
inline const std::string ISAIAH = "Isaiah-Grant_2024-25_S2_ALL-TIME-GREAT";
} // namespace targets

// A roster tile of the sample user.
inline nlohmann::json rosterTile(const std::string& id, const std::string& sku, const std::string& level,
                                 nlohmann::json mods = nlohmann::json::array()) {
    const auto player = sku.substr(0, sku.find('_'));
    return {{"_id", id}, {"SKU", sku}, {"Level", level}, {"Player", player}, {"Mods", mods}};
}

// The AR view's objects in a headless app, without a camera or a loader: the tests place the tracked
// tiles' transforms by hand and tell the items when their tiles are found and lost.
struct ARRun : FigureRun {
    ARRun() {
        cloudInstalled = platform::CloudApp::installDefault(platform::FakeCloudDatabase::makeApp(cloud));
    }
    // The database goes before the app it answers through.
    ~ARRun() override { cloudInstalled.reset(); }

    // Opens the view for `tiles` (the user's roster); `cloudData` reads "versus" and "DUO" first, as the
    // loader does when online. `beforeInit` may change the authored targets before they are set up.
    void openView(nlohmann::json tiles = nlohmann::json::array(), bool cloudData = false,
                  const std::function<void(platform::GameObject&)>& beforeInit = {}) {
        platform::GameObject& managers = platform::GameObject::Create("Managers");
        roster = &managers.AddComponent<RosterManager>();
        game = &managers.AddComponent<GamePlayManager>();
        managers.AddComponent<EventManager>();
        // Popups are made by a routine of the asset manager in the app; any long-lived host will do here.
        BasePopup::creationHost = game;
        Roster sample;
        for (const auto& t : tiles) {
            Tile tile;
            EXPECT_TRUE(fromJson(t, tile));
            sample.Tiles.push_back(tile);
        }
        roster->setRosterResult(sample);

        platform::GameObject& camera = platform::GameObject::Create("ARCamera");
        camera.AddComponent<platform::Camera>();
        camera.transform().setPosition({0, 6, -6});
        camera.transform().LookAt(platform::Vector3::zero());

        assets = &platform::GameObject::Create("ARAssetManager").AddComponent<ARAssetManager>();
        bool loaded = false;
        assets->init([&] { loaded = true; });
        EXPECT_TRUE(app->runUntil([&] { return loaded; }, 5));
        view = &platform::GameObject::Create("ARViewManager").AddComponent<ARViewManager>();
        if (cloudData) {
            bool read = false;
            view->getDataFromFireStore([&] { read = true; });
            EXPECT_TRUE(app->runUntil([&] { return read; }, 5));
        }

        platform::GameObject* object = spawn("ARController");
        ASSERT_NE(object, nullptr);
        controller = object->GetComponent<ARController>();
        ASSERT_NE(controller, nullptr);
        if (beforeInit)
            beforeInit(*object);
        controller->initImageTargets();
        bool active = false;
        controller->StartRoutine(controller->ActiveImageTargets({}, [&] { active = true; }));
        EXPECT_TRUE(app->runUntil([&] { return active; }, 5));
    }

    ImageTargetItem& item(const std::string& name) const {
        ImageTargetItem* found = controller->findTarget(name);
        EXPECT_NE(found, nullptr) << name;
        if (!found)
            std::abort();
        return *found;
    }
    // Lays the tile at `at` and lets the camera find it; true once its figure is up. When the design asks
    // for its level, the printed one is picked.
    bool show(const std::string& name, platform::Vector3 at) {
        ImageTargetItem& target = item(name);
        target.transform().setPosition(at);
        target.OnTrackingFound();
        app->step(2);
        if (ARTargetTiersPopup* popup = shownLevelPopup())
            pick(*popup, target.level);
        return app->runUntil([&] { return target.isContactReady(); }, 5);
    }
    // The level popup on screen once it shows (the first of those queued), or none.
    ARTargetTiersPopup* shownLevelPopup(float maxSeconds = 0.5f) {
        auto front = [] {
            const auto& open = ARTargetTiersPopup::instances();
            return open.empty() ? nullptr : open.front().get();
        };
        app->runUntil([&] { return front() && !front()->levelButtons.empty(); }, maxSeconds);
        return front();
    }
    std::vector<LEVEL> levelsOffered(const ARTargetTiersPopup& popup) const {
        std::vector<LEVEL> levels;
        for (const auto& button : popup.levelButtons)
            levels.push_back(button->level);
        return levels;
    }
    void pick(ARTargetTiersPopup& popup, LEVEL level) {
        for (const auto& button : popup.levelButtons) {
            if (button && button->level == level)
                button->gameObject().GetComponent<platform::Button>()->onClick.invoke();
        }
        app->step(2);
    }
    void move(const std::string& name, platform::Vector3 to) { item(name).transform().setPosition(to); }
    BaseUnit& figure(const std::string& name) const {
        BaseUnit* unit = item(name).baseUnit.get();
        EXPECT_NE(unit, nullptr) << name;
        if (!unit)
            std::abort();
        return *unit;
    }
    bool animatorBool(const std::string& name, std::string_view parameter) const {
        return figure(name).animator->GetBool(parameter);
    }
    std::vector<std::string> partners(const std::string& name) const {
        std::vector<std::string> names;
        for (const auto& p : item(name).currentContactTargets)
            names.push_back(p ? p->targetName() : "(gone)");
        return names;
    }

    platform::FakeCloudDatabase* cloud = nullptr;
    platform::Subscription cloudInstalled;
    RosterManager* roster = nullptr;
    GamePlayManager* game = nullptr;
    ARAssetManager* assets = nullptr;
    ARViewManager* view = nullptr;
    ARController* controller = nullptr;
};

} // namespace tromo::testing
