#include "app/SceneMgr.h"
#include "ar/ARController.h"
#include "ar/ARViewLoader.h"
#include "ar/ImageTargetItem.h"
#include "data/PlayerPrefConstants.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/store/Preferences.h"
#include "tests/support/OffscreenDesktopApp.h"
#include "units/BaseUnit.h"

#include <gtest/gtest.h>

namespace {

using namespace tromo;
using namespace tromo::platform;

// The AR view as the desktop draws it, on a synthetic camera with Avery Brooks lying off centre, up and
// right, tilted away: the camera picture fills the view and the figure stands where the tile is. The
// drawing is kept in the test's data folder as ar-view.png while the test runs.
struct ARViewLook : ::testing::Test, tromo::testing::OffscreenDesktopApp {
    ARViewLook()
        : OffscreenDesktopApp("ar-view-look", "synthetic:" TROMO_AR_SCENARIO_DIR "/tilted-tile.json",
                              AppOptions::Tracker::ExactPoses) {}
};

TEST_F(ARViewLook, TheCameraPictureIsTheBackgroundAndTheFigureStandsOnItsTile) {
    host->preferences().setInt(PlayerPrefConstants::IS_FRESH_INSTALL, 1);
    host->preferences().setInt(PlayerPrefConstants::AR_TUTORIAL, 1);
    host->launch();
    ASSERT_TRUE(framesUntil([&] {
        const Scene* scene = host->engine().activeScene();
        return scene && scene->name() == "Login";
    }));
    SceneMgr::instance->PushARViewer(std::nullopt);
    ImageTargetItem* avery = nullptr;
    ASSERT_TRUE(framesUntil(
        [&] {
            avery = ARController::instance
                        ? ARController::instance->findTarget("Avery-Brooks_2023-24_S1_ALL-STAR")
                        : nullptr;
            return !host->engine().FindObjectOfType<ARViewLoader>() && avery && avery->isContactReady();
        },
        900));
    frames(30);
    SDL_Surface* withFigure = shot("ar-view.png");
    ASSERT_NE(withFigure, nullptr);
    avery->baseUnit->gameObject().SetActive(false);
    frames(1);
    SDL_Surface* without = shot("ar-view-without-figure.png");
    ASSERT_NE(without, nullptr);
    ASSERT_EQ(withFigure->w, without->w);

    // The camera picture: many colours across the view, not a plain clear colour.
    long coloured = 0, changed = 0;
    double sumX = 0, sumY = 0;
    const int w = withFigure->w, h = withFigure->h;
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 2) {
            const auto* a = static_cast<const Uint8*>(withFigure->pixels) + y * withFigure->pitch + x * 4;
            const auto* b = static_cast<const Uint8*>(without->pixels) + y * without->pitch + x * 4;
            coloured += std::abs(b[0] - b[1]) + std::abs(b[1] - b[2]) > 60;
            if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 30) {
                ++changed;
                sumX += x;
                sumY += y;
            }
        }
    EXPECT_GT(coloured, static_cast<long>(w) * h / 4 / 20) << "the camera's colourful picture is drawn";
    ASSERT_GT(changed, 50) << "the figure is drawn";
    // The tile lies right of the picture's centre and above it, so the figure does too.
    EXPECT_GT(sumX / static_cast<double>(changed), w / 2.0);
    EXPECT_LT(sumY / static_cast<double>(changed), h / 2.0);
    SDL_FreeSurface(withFigure);
    SDL_FreeSurface(without);
}

} // namespace
