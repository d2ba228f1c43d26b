#pragma once

#include "app/SceneMgr.h"
#include "ar/ARController.h"
#include "ar/ARTargetTiersPopup.h"
#include "ar/ARViewLoader.h"
#include "ar/ImageTargetItem.h"
#include "ar/LevelButtonARTargetTiersPopup.h"
#include "data/PlayerPrefConstants.h"
#include "data/Tile.h"
#include "platform/engine/GameObject.h"
#include "platform/store/Preferences.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tromo::testing {

inline constexpr const char* kAvery = "Avery-Brooks_2023-24_S1_ALL-STAR";
inline constexpr const char* kMarcus = "Marcus-Vale_2024-25_S2_BASIC";
inline constexpr const char* kPortraitUI = "ARViewManager/Canvas/PortraitUI";
inline constexpr const char* kLandscapeUI = "ARViewManager/Canvas/LandscapeUI";

inline std::string scenario(std::string_view file) {
    return "synthetic:" + std::string(TROMO_AR_SCENARIO_DIR "/") + std::string(file);
}

// The app past its start-up (offline unless asked otherwise), the AR tutorial already seen so that it
// stays out of the way of the buttons.
inline std::unique_ptr<TestApp> startApp(TestApp::Options options) {
    options.launch = false;
    auto app = std::make_unique<TestApp>(options);
    app->preferences().setInt(PlayerPrefConstants::IS_FRESH_INSTALL, 1);
    app->preferences().setInt(PlayerPrefConstants::AR_TUTORIAL, 1);
    app->host().launch();
    EXPECT_TRUE(app->reachHomeOrLogin(60));
    return app;
}

// Opens the AR view as the home screen does (or for one tile, as a tile's details do) and waits until
// its loader has finished.
inline bool openARView(TestApp& app, std::optional<Tile> tile = std::nullopt, float maxSeconds = 30) {
    SceneMgr::instance->PushARViewer(std::move(tile));
    return app.runUntilScene("ARView", 10) &&
           app.runUntil([&] { return app.find<ARViewLoader>() == nullptr; }, maxSeconds);
}

inline ImageTargetItem* target(std::string_view name) {
    ARController* controller = ARController::instance.get();
    return controller ? controller->findTarget(name) : nullptr;
}

// Tracked, with its figure built and done appearing: ready to make contact.
inline bool showsFigure(std::string_view name) {
    const ImageTargetItem* item = target(name);
    return item && item->trackingFound() && item->isContactReady();
}

// Runs until every named target shows its figure, answering a level question (a design printed at more
// than one level asks which) with the lowest level offered.
inline bool untilFiguresShow(TestApp& app, std::initializer_list<const char*> names, float maxSeconds = 20) {
    return app.runUntil(
        [&] {
            for (const auto& popup : ARTargetTiersPopup::instances())
                if (popup && popup->gameObject().activeInHierarchy() && !popup->levelButtons.empty() &&
                    popup->levelButtons.front())
                    app.click(popup->levelButtons.front()->gameObject().path());
            for (const char* name : names)
                if (!showsFigure(name))
                    return false;
            return true;
        },
        maxSeconds);
}

} // namespace tromo::testing
