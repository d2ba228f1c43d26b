#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/render/Camera.h"
#include "platform/ui/Texture.h"
#include "roster_api/RosterManager.h"
#include "tests/ar/ARViewFixture.h"
#include "units/BaseUnit.h"
#include "versus/GamePlayManager.h"

#include <chrono>
#include <cmath>
#include <ostream>
#include <thread>

namespace tromo::testing {
namespace {

using namespace platform;

std::unique_ptr<TestApp> appWithCamera(const char* file,
                                       AppOptions::Tracker tracker = AppOptions::Tracker::ExactPoses) {
    TestApp::Options options;
    options.offline = true;
    options.camera = scenario(file);
    options.tracker = tracker;
    return startApp(options);
}

void expectNear(Vector3 actual, Vector3 expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Two tiles whose players make a duo, their centres 2.0 or 2.01 apart on exact poses.
struct ContactCase {
    const char* scenario;
    CONTACT_TYPE expected;
    friend void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.scenario; }
};

class ContactDistance : public ::testing::TestWithParam<ContactCase> {};

TEST_P(ContactDistance, TwoTilesFormADuoAtTwoUnitsAndNotBeyond) {
    auto app = appWithCamera(GetParam().scenario);
    ASSERT_TRUE(openARView(*app));
    ASSERT_TRUE(untilFiguresShow(*app, {kAvery, kMarcus}));
    const Vector3 a = target(kAvery)->transform().position(), m = target(kMarcus)->transform().position();
    EXPECT_NEAR(Vector3::Distance(a, m), GetParam().expected == CONTACT_TYPE::DUO ? 2.0f : 2.01f, 1e-5f);
    // Contacts form on the first check that finds the pair; give it a few seconds either way.
    app->runUntil([] { return target(kAvery)->currentContactType() != CONTACT_TYPE::NONE; }, 3);
    EXPECT_EQ(target(kAvery)->currentContactType(), GetParam().expected);
    EXPECT_EQ(target(kMarcus)->currentContactType(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(ExactPoses, ContactDistance,
                         ::testing::Values(ContactCase{"duo-at-2.0.json", CONTACT_TYPE::DUO},
                                           ContactCase{"duo-at-2.01.json", CONTACT_TYPE::NONE}),
                         [](const auto& which) {
                             return which.param.expected == CONTACT_TYPE::DUO ? std::string("At2")
                                                                              : std::string("At201");
                         });

// Where a tile's target and figure stand, from the tile's pose in the camera frame (x right, y down, z
// forward): the camera is the world origin, so a point is (x, -y, z); the target's up comes out of the
// printed face toward the camera and its forward runs up the picture; the figure faces the reader.
struct StandCase {
    const char* name;
    const char* scenario;
    Vector3 position; // the tile's centre, in the world
    Vector3 up, forward;
    friend void PrintTo(const StandCase& c, std::ostream* os) { *os << c.name; }
};

class FigureStandsOnItsTile : public ::testing::TestWithParam<StandCase> {};

TEST_P(FigureStandsOnItsTile, AtTheTilesCentreUprightOnItsFace) {
    const StandCase& c = GetParam();
    auto app = appWithCamera(c.scenario);
    ASSERT_TRUE(openARView(*app));
    ASSERT_TRUE(app->runUntil([] { return showsFigure(kAvery); }, 20));
    app->step(2);
    const ImageTargetItem& item = *target(kAvery);
    // The AR camera at the origin, unturned, showing the camera picture at its vertical field of view
    // (fy = 600 over 480 rows).
    const Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    expectNear(camera->transform().position(), {0, 0, 0}, 1e-6f, "camera position");
    expectNear(camera->transform().forward(), {0, 0, 1}, 1e-6f, "camera forward");
    EXPECT_NEAR(camera->fieldOfView, 2 * std::atan(240.0f / 600.0f) * 180 / 3.14159265f, 1e-3f);
    ASSERT_TRUE(camera->backgroundTexture);
    EXPECT_EQ(camera->backgroundTexture->width(), 640);
    EXPECT_EQ(camera->backgroundTexture->height(), 480);
    expectNear(item.transform().position(), c.position, 1e-4f, "target position");
    expectNear(item.transform().up(), c.up, 1e-4f, "target up");
    expectNear(item.transform().forward(), c.forward, 1e-4f, "target forward");
    const BaseUnit* figure = item.baseUnit.get();
    ASSERT_NE(figure, nullptr);
    expectNear(figure->transform().position(), c.position, 1e-4f, "figure position");
    expectNear(figure->transform().up(), c.up, 1e-4f, "figure up");
    expectNear(figure->transform().forward(), c.forward * -1.0f, 1e-4f,
               "the figure faces the picture's bottom");
}

// Tilted 40 degrees about the camera's x axis, top edge away: the face's normal toward the camera is
// (0, -sin 40, -cos 40) in the camera frame and the picture's top (0, -cos 40, sin 40).
const float kSin40 = std::sin(40.0f * 3.14159265f / 180), kCos40 = std::cos(40.0f * 3.14159265f / 180);

INSTANTIATE_TEST_SUITE_P(
    ExactPoses, FigureStandsOnItsTile,
    ::testing::Values(
        StandCase{"StraightOn", "duo-at-2.01.json", {-1.005f, 0, 6.5f}, {0, 0, -1}, {0, 1, 0}},
        StandCase{
            "Tilted", "tilted-tile.json", {0.6f, 0.4f, 6.0f}, {0, kSin40, -kCos40}, {0, kCos40, kSin40}}),
    [](const auto& which) { return std::string(which.param.name); });

TEST(ARViewTracking, ALostTileIsTakenDownAndShownAgainWhenFound) {
    auto app = appWithCamera("lost-and-found.json");
    ASSERT_TRUE(openARView(*app));
    ASSERT_TRUE(app->runUntil([] { return showsFigure(kAvery); }, 12));
    ImageTargetItem& item = *target(kAvery);
    EXPECT_TRUE(item.rootObject->activeSelf());
    ASSERT_TRUE(app->runUntil([&] { return !item.trackingFound(); }, 15)) << "it leaves the picture";
    app->step(2);
    EXPECT_FALSE(item.rootObject->activeSelf());
    EXPECT_FALSE(item.baseUnit) << "its figure is taken down";
    ASSERT_TRUE(app->runUntil([] { return showsFigure(kAvery); }, 10)) << "back in view";
    EXPECT_TRUE(item.rootObject->activeSelf());
}

TEST(ARViewTracking, ATileStillInViewIsShownAgainWhenTheViewIsOpenedAgain) {
    auto app = appWithCamera("side-by-side.json", AppOptions::Tracker::Image);
    const auto paced = [&](float seconds, auto condition) {
        return app->runUntil(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(4));
                return condition();
            },
            seconds);
    };
    for (int visit = 0; visit < 2; ++visit) {
        ASSERT_TRUE(openARView(*app)) << "visit " << visit;
        ASSERT_TRUE(paced(20, [&] { return untilFiguresShow(*app, {kAvery}, 0); })) << "visit " << visit;
        SceneMgr::instance->home();
        ASSERT_TRUE(app->runUntilScene("Login", 10));
    }
}

TEST(ARViewTracking, TwoTilesSideBySideFormADuoOnTheImageTracker) {
    auto app = appWithCamera("side-by-side.json", AppOptions::Tracker::Image);
    ASSERT_TRUE(openARView(*app));
    // The image tracker works on its own thread in wall time; frames a few milliseconds apart give it the
    // time a camera's would, however fast the virtual clock runs.
    const auto paced = [&](float seconds, auto condition) {
        return app->runUntil(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(4));
                return condition();
            },
            seconds);
    };
    ASSERT_TRUE(paced(20, [&] { return untilFiguresShow(*app, {kAvery, kMarcus}, 0); }));
    ASSERT_TRUE(paced(5, [] { return target(kAvery)->currentContactType() == CONTACT_TYPE::DUO; }));
    EXPECT_EQ(target(kMarcus)->currentContactType(), CONTACT_TYPE::DUO);
    // Lying 1.43 apart across, as laid out, to the tracker's error.
    EXPECT_NEAR(
        Vector3::Distance(target(kAvery)->transform().position(), target(kMarcus)->transform().position()),
        1.43f, 0.1f);
}

TEST(ARViewTracking, OpenedForOneTileOnlyThatTargetIsShown) {
    TestApp::Options options;
    options.offline = true;
    auto app = startApp(options);
    Tile tile;
    ASSERT_TRUE(tile.InitBySKU(kAvery));
    tile._id = "single-tile-1";
    Roster roster;
    roster.Tiles = {tile};
    RosterManager::instance->setRosterResult(roster);
    ASSERT_TRUE(openARView(*app, tile));
    ASSERT_TRUE(GamePlayManager::instance->SingleARTargetTile.has_value());
    ARController& controller = *ARController::instance;
    ASSERT_NE(controller.singleDisplayItem.get(), nullptr);
    EXPECT_EQ(controller.singleDisplayItem->targetName(), kAvery);
    int active = 0;
    for (auto& item : controller.imageTargetItems)
        active += item && item->gameObject().activeSelf();
    EXPECT_EQ(active, 1);
}

} // namespace
} // namespace tromo::testing
