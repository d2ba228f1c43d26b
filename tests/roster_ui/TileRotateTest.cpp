/*
 * Drives the tile rotation component through a small hand-built scene and checks where the model
 * and the camera come to rest. The fixture builds the scene once per test, and each test then sets
 * an angle, plays a touch, pinches or calls a flip, lets time pass and reads the result back.
 * Nothing settles by itself: the model turns only while the app is stepped or advanced, so an
 * expectation placed before that sees the state in between.
 */
#include "platform/engine/RectTransform.h"
#include "platform/engine/Screen.h"
#include "platform/headless/TouchScript.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "roster_ui/RosterInfoTileRotate.h"
#include "roster_ui/TesselonRotateAndZoom.h"
#include "tests/support/TestApp.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace tromo::testing {
namespace {

using namespace platform;

// A full-screen touch surface over a tile model with its two faces, and a camera ten units in front.
class TileRotateTest : public ::testing::Test {
protected:
    // The app comes first because the objects made below need its engine. The last two steps run
    // the new components for a few frames before a test touches them.
    void SetUp() override {
        TestApp::Options options;
        options.launch = false;
        app = std::make_unique<TestApp>(options);
        GameObject::Create("EventSystem").AddComponent<EventSystem>();
        GameObject& canvas = GameObject::Create("Canvas", nullptr, TransformKind::Rect);
        canvas.AddComponent<Canvas>();
        canvas.rectTransform()->stretchToParent();
        GameObject& surface = GameObject::Create("Surface", &canvas, TransformKind::Rect);
        surface.rectTransform()->stretchToParent();
        surface.AddComponent<Image>();
        handler = &surface.AddComponent<TesselonRotateAndZoom>();
        camera = &GameObject::Create("Camera").transform();
        camera->localPosition = {0, 0, -10};
        GameObject& model = GameObject::Create("Model", &surface, TransformKind::Rect);
        // Front is made before Back, and the tests rely on this order when they pick a face by
        // index.
        for (const char* face : {"Front", "Back"})
            GameObject::Create(face, &model, TransformKind::Rect).AddComponent<Image>();
        rotate = &model.AddComponent<RosterInfoTileRotate>();
        rotate->dragingHandler = handler;
        rotate->currentCamera = camera;
        touches = std::make_unique<TouchScript>(app->engine());
        app->step(2);
    }

    // Brings the turn about y into 0 to 360, so -90 reads as 270. A model resting a hair below a
    // full turn, say 359.95, reads as 0; otherwise a check for a heading near 0 would fail by 360
    // degrees.
    float heading() const {
        const float y = std::fmod(rotate->transform().localEulerAngles().y + 360.0f, 360.0f);
        return y > 359.9f ? 0 : y;
    }
    // Sets the angle with no finger down, then allows enough time for the settling turn to end.
    void release(float y) {
        rotate->transform().setLocalEulerAngles({90, y, 0});
        app->advance(0.4f);
    }

    // Declared before touches, which is built on its engine, so the app is destroyed after it.
    std::unique_ptr<TestApp> app;
    TesselonRotateAndZoom* handler = nullptr;
    Transform* camera = nullptr;
    RosterInfoTileRotate* rotate = nullptr;
    std::unique_ptr<TouchScript> touches;
};

TEST_F(TileRotateTest, ALetGoModelSettlesOnTheNearerFaceAndOnlyAChangeOfFaceResetsTheCamera) {
    ASSERT_FLOAT_EQ(rotate->minDistance, -10);
    ASSERT_FLOAT_EQ(rotate->maxDistance, -5);
    camera->localPosition = {0, 0, -7};
    // 100 is 80 degrees from the back at 180 but 100 from the front at 0, so the back wins.
    release(100);
    EXPECT_NEAR(heading(), 180, 0.1f);
    EXPECT_TRUE(rotate->isFlipped);
    EXPECT_FALSE(rotate->isFlipping);
    EXPECT_NEAR(camera->localPosition.z, -10, 1e-3f) << "turning over brings the camera back";
    EXPECT_TRUE(rotate->transform().GetComponentsInChildren<Image>(true)[1]->gameObject().activeSelf());

    camera->localPosition = {0, 0, -7};
    release(180);
    EXPECT_NEAR(heading(), 180, 0.1f);
    EXPECT_TRUE(rotate->isFlipped);
    EXPECT_NEAR(camera->localPosition.z, -7, 1e-3f) << "a settled face stays where it is";

    // From 280 the front is nearer by way of 360: 80 degrees on, against 100 back to 180.
    release(280);
    EXPECT_NEAR(heading(), 0, 0.1f);
    EXPECT_FALSE(rotate->isFlipped);
    EXPECT_TRUE(rotate->transform().GetComponentsInChildren<Image>(true)[0]->gameObject().activeSelf());
}

TEST_F(TileRotateTest, OneFingerTurnsTheModelWhichSettlesWhenLifted) {
    const Vector2 middle{Screen::width() / 2.0f, Screen::height() / 2.0f};
    // A drag over three tenths of the width turns the model by 108 degrees, past the quarter turn.
    touches->drag(0, middle, middle + Vector2{0.3f * static_cast<float>(Screen::width()), 0}, 6,
                  TouchScript::Lift::No);
    while (!touches->done())
        app->step();
    // A drag to the right lowers the angle, so 108 degrees from 0 reads as 252. That is 72 from
    // the back and 108 from the front, hence the 180 expected after the finger lifts.
    EXPECT_NEAR(heading(), 360 - 108, 1.0f);
    EXPECT_FALSE(rotate->isFlipping) << "no settling while the finger is down";
    touches->up(0);
    app->step();
    app->advance(0.4f);
    EXPECT_NEAR(heading(), 180, 0.1f);
    EXPECT_TRUE(rotate->isFlipped);
}

TEST_F(TileRotateTest, APinchNeverTakesTheCameraOutsideItsLimits) {
    // The first call only gives the pinch its starting distance. The second is 3 larger and moves
    // the camera from -10 to -7; the later calls ask for far more than the range allows and end on
    // its two limits.
    rotate->pinchTo(100);
    rotate->pinchTo(103);
    app->advance(0.3f);
    EXPECT_NEAR(camera->localPosition.z, -7, 1e-3f);
    rotate->pinchTo(500);
    app->advance(0.3f);
    EXPECT_NEAR(camera->localPosition.z, rotate->maxDistance, 1e-3f);
    rotate->pinchTo(0);
    app->advance(0.3f);
    EXPECT_NEAR(camera->localPosition.z, rotate->minDistance, 1e-3f);
}

TEST_F(TileRotateTest, TheFlipButtonsTurnTheModelOverAndBack) {
    rotate->FlipFromLeft();
    // The flag is up as soon as the call returns, before a frame has run.
    EXPECT_TRUE(rotate->isFlipping);
    app->advance(0.3f);
    EXPECT_NEAR(heading(), 180, 0.1f);
    EXPECT_TRUE(rotate->isFlipped);
    rotate->FlipFromRight();
    app->advance(0.3f);
    EXPECT_NEAR(heading(), 0, 0.1f);
    EXPECT_FALSE(rotate->isFlipped);
}

} // namespace
} // namespace tromo::testing
