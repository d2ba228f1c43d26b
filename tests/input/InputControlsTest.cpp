/*
 * Tests the touch controls and two small scene helpers on a bare app with no scene. A test builds
 * its control on a full-screen surface, or on plain objects for those that need no canvas, queues
 * finger movements in a script and steps the app until the script is done or for a given number of
 * frames. It then reads transforms, event counters and the controls' own fields. Frame counts
 * matter: several checks look at a gesture half-way, or at the coasting after the finger has left.
 */
#include "app/BasePopup.h"
#include "input/AutoRotate.h"
#include "input/BringCanvasToFrontOnEnable.h"
#include "input/DragRotate.h"
#include "input/DragRotateItem.h"
#include "input/DragSwipe.h"
#include "input/DragToRotate.h"
#include "input/OrbitCamera.h"
#include "input/ScrollRectNested.h"
#include "platform/engine/RectTransform.h"
#include "platform/headless/TouchScript.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiLayout.h"
#include "tests/support/TestApp.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using namespace tromo;
using namespace tromo::platform;
using tromo::testing::TestApp;

namespace {

// An app with no scene open, an event system and a full-screen canvas, driven by scripted fingers.
struct Controls : ::testing::Test {
    Controls() {
        TestApp::Options options;
        options.launch = false;
        app = std::make_unique<TestApp>(options);
        // The surfaces get their presses through an event system and a canvas. With no scene open,
        // both have to be made here.
        GameObject::Create("EventSystem").AddComponent<EventSystem>();
        canvas = &GameObject::Create("Canvas", nullptr, TransformKind::Rect);
        canvas->AddComponent<Canvas>();
        canvas->rectTransform()->stretchToParent();
        touches = std::make_unique<TouchScript>(app->engine());
    }

    // A full-screen image that takes presses, carrying the control T.
    template <class T> T& surface(const char* name) {
        GameObject& o = GameObject::Create(name, canvas, TransformKind::Rect);
        o.rectTransform()->stretchToParent();
        o.AddComponent<Image>();
        return o.AddComponent<T>();
    }

    // Without an argument it plays the script to its end, then runs one more frame for whatever
    // still follows the last event. With a count it runs exactly that many, even if the script is
    // unfinished.
    void run(int frames = -1) {
        if (frames < 0) {
            while (!touches->done())
                app->step();
            app->step();
        } else {
            app->step(frames);
        }
    }

    // Euler angles are read as 0 to 360, so a turn of -20 degrees comes back as 340; this gives
    // -20 again.
    static float signedAngle(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }

    std::unique_ptr<TestApp> app;
    GameObject* canvas = nullptr;
    // Declared after `app` and so destroyed before it, because the script was made with the app's
    // engine.
    std::unique_ptr<TouchScript> touches;
    // The centre of a 1080 by 1920 screen.
    const Vector2 middle{540, 960};
};

} // namespace

TEST(SpringDampen, FollowsTheFormula) {
    // Strength 5 at 60 frames a second: n = 17, a = 0.995^17.
    float velocity = 10;
    // Returns the distance to move in this frame and lowers `velocity` in place. At 1/60 s, 10
    // drops to about 9.18 and the step is about 9.78.
    const float step = DragRotate::SpringDampen(velocity, 5, 1.0f / 60);
    const float a = std::pow(0.995f, 17.0f);
    EXPECT_NEAR(a, 0.918f, 5e-4);
    EXPECT_NEAR(velocity, 10 * a, 1e-4);
    EXPECT_NEAR(step, 10 * (a - 1) / std::log(0.995f) * 0.06f, 1e-4);
    // Long frames count as one second at most, and DragSwipe damps the same way.
    float v1 = 1, v2 = 1;
    // 3 s against 1 s with the same strength: equal results show both the cap on the time and that
    // the two classes agree.
    DragSwipe::SpringDampen(v1, 6, 3.0f);
    DragRotate::SpringDampen(v2, 6, 1.0f);
    EXPECT_FLOAT_EQ(v1, v2);
}

TEST_F(Controls, ADragRotateTapIsAClickOnlyWhenShortAndSmall) {
    GameObject& item = GameObject::Create("Item");
    DragRotate& drag = surface<DragRotate>("Spinner");
    drag.ItemRotate = &item.transform();
    int clicks = 0;
    // OnClick is static and belongs to no single control, so the counter is set back to zero for
    // each case.
    Subscription counting = DragRotate::OnClick.subscribe([&](PointerEventData&) { ++clicks; });

    // 6 frames are 0.2 s and 12 are 0.4 s; 0.03 of the width is about 32 pixels and 0.06 about 65.
    // Each failing case breaks just one of the two limits, and the last shows that a tap without
    // movement counts.
    const struct {
        int holdFrames; // at 30 frames a second
        float moveShare;
        bool click;
    } cases[] = {{6, 0.03f, true}, {12, 0.03f, false}, {6, 0.06f, false}, {6, 0.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.holdFrames << " frames, " << c.moveShare);
        clicks = 0;
        // The wait is one frame shorter than the hold, because the move takes a frame of its own
        // before the finger lifts.
        touches->down(0, middle)
            .wait(c.holdFrames - 1)
            .move(0, middle + Vector2{1080 * c.moveShare, 0})
            .up(0);
        run();
        EXPECT_EQ(clicks, c.click ? 1 : 0);
        // Ends any coasting left by the drag, so that it does not run on into the next case.
        drag.StopMoving();
    }
}

TEST_F(Controls, AYAxisDragTurnsNegativelyAndCoastsUntilTheMomentumIsSpent) {
    GameObject& item = GameObject::Create("Item");
    DragRotate& drag = surface<DragRotate>("Spinner");
    drag.ItemRotate = &item.transform();
    drag.RotateSpeed = 0.2f;
    touches->drag(0, middle, middle + Vector2{100, 0}, 5);
    run();
    // Read as a signed angle, since the 20 degrees of negative turn would otherwise appear as 340.
    const float atRelease = signedAngle(item.transform().localEulerAngles().y);
    EXPECT_LT(atRelease, -19.9f); // dragged 100 pixels to the right at 0.2 degrees a pixel
    EXPECT_TRUE(drag.mShouldMove);
    EXPECT_GT(std::fabs(drag.mMomentum), 1.0f);

    // Coasting: the same way, slower every frame, until the momentum falls to the stop value.
    float previous = atRelease, lastStep = 1e9f;
    int frames = 0;
    // The cap stops the loop if the momentum does not run out. The whole turn must stay under 180
    // degrees: past that the signed angle jumps from -180 to 180 and the step size would come out
    // hugely negative.
    while (drag.mShouldMove && frames < 2000) {
        app->step();
        ++frames;
        const float now = signedAngle(item.transform().localEulerAngles().y);
        const float stepSize = previous - now;
        EXPECT_GE(stepSize, -1e-3f);
        // Each step may be no larger than the one before, give or take float rounding. `lastStep`
        // starts huge so that the first comparison passes.
        EXPECT_LE(stepSize, lastStep + 1e-3f);
        lastStep = stepSize;
        previous = now;
    }
    EXPECT_FALSE(drag.mShouldMove);
    EXPECT_GT(frames, 30);
    EXPECT_LT(previous, atRelease - 5);
    // Stopping sets the momentum to exactly zero, so the ten further frames must not turn the item
    // at all.
    EXPECT_FLOAT_EQ(drag.mMomentum, 0);
    app->step(10);
    EXPECT_FLOAT_EQ(signedAngle(item.transform().localEulerAngles().y), previous);
}

TEST_F(Controls, TheXYAxisHasNoMomentumAndAChildForwardsToItsControl) {
    GameObject& item = GameObject::Create("Item");
    DragRotate& drag = surface<DragRotate>("Spinner");
    drag.ItemRotate = &item.transform();
    drag.RotateAxis = DragRotate::ERotateAxis::XY;
    drag.RotateSpeed = 0.1f;
    // A child that covers the control forwards to it.
    GameObject& child = GameObject::Create("Part", &drag.gameObject(), TransformKind::Rect);
    child.rectTransform()->stretchToParent();
    child.AddComponent<Image>();
    DragRotateItem& forward = child.AddComponent<DragRotateItem>();
    // The test does not set `mDrag`; a frame has to pass before the child is expected to have
    // found its control.
    app->step();
    EXPECT_EQ(forward.mDrag.get(), &drag);

    // The finger stays down and rests after three moves, which separates "the finger stopped" from
    // "the finger lifted".
    touches->drag(0, middle, middle + Vector2{0, 300}, 3, TouchScript::Lift::No).wait(10);
    run(5);
    EXPECT_TRUE(drag.IsDragRotate());
    const Vector3 stopped = item.transform().localEulerAngles();
    EXPECT_GT(std::fabs(signedAngle(stopped.x)), 5); // a vertical drag tips it about x
    EXPECT_FALSE(drag.mShouldMove);
    // The finger is still held during these frames, so any turning would come from momentum, which
    // this axis must not have.
    run(8);
    EXPECT_EQ(item.transform().localEulerAngles(), stopped); // the finger stopped, so did the item
    touches->up(0);
    run();
    EXPECT_FALSE(drag.IsDragRotate());
    EXPECT_EQ(item.transform().localEulerAngles(), stopped);
}

TEST_F(Controls, OneEightyPixelStepSwipesOnceAndAFlickKeepsSwiping) {
    DragSwipe& swipe = surface<DragSwipe>("Strip");
    int upRight = 0, downLeft = 0;
    Subscription a = swipe.OnSwipeUpRight.subscribe([&] { ++upRight; });
    Subscription b = swipe.OnSwipeDownLeft.subscribe([&] { ++downLeft; });

    // Without the spring only the finger's own movement counts. One step of 80 pixels makes one
    // swipe and leaves no remainder in `mCurrentRange`.
    swipe.IsSpring = false;
    touches->drag(0, middle, middle + Vector2{80, 0}, 1);
    run();
    EXPECT_EQ(upRight, 1);
    EXPECT_EQ(downLeft, 0);
    EXPECT_FLOAT_EQ(swipe.mCurrentRange, 0);

    // A fast leftward flick with momentum: more swipes come while it coasts after the release.
    swipe.IsSpring = true;
    // `downLeft` is still 0 from above, so only this counter needs a reset.
    upRight = 0;
    touches->drag(0, middle + Vector2{300, 0}, middle - Vector2{300, 0}, 4);
    // Six frames cover the press, four moves of 150 pixels and the release. 600 pixels hold seven
    // full steps of 80; asking for five leaves room for movement lost to the drag threshold.
    run(6);
    EXPECT_FALSE(swipe.mPressed);
    const int atRelease = downLeft;
    EXPECT_GE(atRelease, 5);
    run(60);
    EXPECT_GT(downLeft, atRelease);
    EXPECT_EQ(upRight, 0);
    EXPECT_FALSE(swipe.mShouldMove);
    // The coasting ends once the momentum is down at the minimum; it need not be exactly zero,
    // unlike in DragRotate.
    EXPECT_LE(std::fabs(swipe.mMomentum), swipe.MinMomentumUpdate);
}

TEST_F(Controls, ANestedVerticalListHandsSidewaysDragsToThePageStrip) {
    // A horizontal strip of two pages; the first page holds a vertical list taller than the screen.
    ScrollRect& strip = surface<ScrollRect>("Strip");
    strip.horizontal = true;
    strip.vertical = false;
    // Inertia is off here and on the list, so the positions read after a release are the work of
    // the drag alone.
    strip.inertia = false;
    GameObject& pages = GameObject::Create("Pages", &strip.gameObject(), TransformKind::Rect);
    pages.rectTransform()->anchorMin = {0, 0};
    pages.rectTransform()->anchorMax = {0, 1};
    pages.rectTransform()->pivot = {0, 0.5f};
    // Two screen widths. The page below is anchored to the left half and so comes out 1080 wide.
    pages.rectTransform()->sizeDelta = {2160, 0};
    strip.content = pages.rectTransform();

    GameObject& page = GameObject::Create("Page", &pages, TransformKind::Rect);
    page.rectTransform()->anchorMin = {0, 0};
    page.rectTransform()->anchorMax = {0.5f, 1};
    page.rectTransform()->sizeDelta = {};
    page.AddComponent<Image>();
    ScrollRectNested& list = page.AddComponent<ScrollRectNested>();
    list.inertia = false;
    // The link to the outer strip is set by hand; it is where the list sends the drags it does not
    // take itself.
    list.parentScrollRect = &strip;
    GameObject& rows = GameObject::Create("Rows", &page, TransformKind::Rect);
    rows.rectTransform()->anchorMin = {0, 1};
    rows.rectTransform()->anchorMax = {1, 1};
    rows.rectTransform()->pivot = {0.5f, 1};
    // Taller than the 1920-pixel screen, which leaves about 2080 pixels to scroll.
    rows.rectTransform()->sizeDelta = {0, 4000};
    list.content = rows.rectTransform();
    app->step();

    const Vector2 pagesAt = pages.rectTransform()->anchoredPosition,
                  rowsAt = rows.rectTransform()->anchoredPosition;
    touches->drag(0, middle, middle + Vector2{-400, 60}, 4);
    run();
    EXPECT_EQ(rows.rectTransform()->anchoredPosition, rowsAt);
    EXPECT_LT(pages.rectTransform()->anchoredPosition.x, pagesAt.x - 250); // less the drag threshold step
    // The routing must be cleared when the drag ends, or the vertical drag below would go to the
    // strip as well.
    EXPECT_FALSE(list.routeToParent);

    // A mostly vertical drag scrolls the list itself and leaves the strip alone.
    const Vector2 pagesNow = pages.rectTransform()->anchoredPosition;
    // The strip now lies about 300 pixels to the left, so the first page still reaches to about x
    // = 780 and the finger at 540 lands on the list. A longer first drag could break that.
    touches->drag(0, middle, middle + Vector2{40, 500}, 4);
    run();
    EXPECT_GT(rows.rectTransform()->anchoredPosition.y, rowsAt.y + 300);
    EXPECT_EQ(pages.rectTransform()->anchoredPosition, pagesNow);
}

TEST_F(Controls, AutoRotateTurnsOnceInAboutFiveAndAHalfSecondsAndStaysInRange) {
    GameObject& spinning = GameObject::Create("Spinning");
    AutoRotate& spin = spinning.AddComponent<AutoRotate>();
    GameObject& base = GameObject::Create("Base");
    base.transform().localPosition = {2, 7, -3};
    spin.target = &base.transform();
    spin.height = 0.5f;
    float previous = 0;
    int wraps = 0;
    // 12 s at 65 degrees a second make 780 degrees: two full turns and 60 degrees over, hence two
    // wraps. The first is due after 360 / 65 = 5.54 s.
    for (int frame = 1; frame <= 30 * 12; ++frame) {
        app->step();
        const float y = spinning.transform().localEulerAngles().y;
        ASSERT_GE(y, 0);
        ASSERT_LT(y, 360);
        // The angle grows from frame to frame, so a smaller value than the last can only mean it
        // passed 360.
        if (y < previous) {
            ++wraps;
            if (wraps == 1) {
                EXPECT_NEAR(frame / 30.0f, 360.0f / 65.0f, 0.05f);
            }
        }
        previous = y;
    }
    EXPECT_EQ(wraps, 2);
    // x and z come from the target, but y is the control's own height: the target's 7 must not
    // show up.
    EXPECT_EQ(spinning.transform().localPosition, (Vector3{2, 0.5f, -3}));
}

TEST_F(Controls, TouchHelpersTurnAFullTurnPerScreenWidthAndIgnoreFingersUnderAPopup) {
    GameObject& figure = GameObject::Create("Figure");
    DragToRotate& spin = figure.AddComponent<DragToRotate>();
    GameObject& camera = GameObject::Create("Camera");
    camera.transform().localPosition = {0, 0, -10};
    GameObject& centre = GameObject::Create("Centre");
    OrbitCamera& orbit = camera.AddComponent<OrbitCamera>();
    orbit.target = &centre.transform();
    orbit.zoomSpeed = 0.01f;

    // Half the screen's width to the right: half a turn for the figure, half an orbit for the camera.
    touches->drag(0, {100, 500}, {640, 500}, 6);
    run();
    EXPECT_NEAR(figure.transform().eulerAngles().y, 180, 0.5f);
    // -1 means that no finger is being followed, so the next touch can be picked up.
    EXPECT_EQ(spin.currentFingerId, -1);
    EXPECT_NEAR(camera.transform().position().z, 10, 1e-3f);
    EXPECT_NEAR(Vector3::Dot(camera.transform().forward(), Vector3{0, 0, -1}), 1, 1e-4f);

    // With a popup open nothing turns, but the camera still looks at its target when that moves.
    GameObject& popup = GameObject::Create("Popup");
    popup.AddComponent<BasePopup>();
    const float figureWas = figure.transform().eulerAngles().y;
    const Vector3 cameraWas = camera.transform().position();
    centre.transform().localPosition = {3, 0, 0};
    // 800 pixels would be about 267 degrees of turn if the drag were let through, far more than
    // the tolerance.
    touches->drag(0, {100, 500}, {900, 800}, 6);
    run();
    EXPECT_NEAR(figure.transform().eulerAngles().y, figureWas, 1e-3f);
    EXPECT_EQ(camera.transform().position(), cameraWas);
    const Vector3 towards = (centre.transform().position() - cameraWas).normalized();
    EXPECT_NEAR(Vector3::Dot(camera.transform().forward(), towards), 1, 1e-4f);
    // The popup has to be gone before the pinch, or these fingers would be ignored too.
    app->engine().Destroy(&popup);
    app->step();

    // Two fingers spreading apart move the camera closer.
    const float before = Vector3::Distance(camera.transform().position(), centre.transform().position());
    // The gap grows from 200 to 400 pixels, and 200 * 0.01 brings the camera 2 units closer. Both
    // fingers lift in the same frame, so neither is left alone to turn the camera.
    touches->frame({{0, {400, 900}, PointerPhase::Down}, {1, {600, 900}, PointerPhase::Down}})
        .frame({{0, {300, 900}, PointerPhase::Move}, {1, {700, 900}, PointerPhase::Move}})
        .frame({{0, {300, 900}, PointerPhase::Up}, {1, {700, 900}, PointerPhase::Up}});
    run(12);
    EXPECT_NEAR(Vector3::Distance(camera.transform().position(), centre.transform().position()), before - 2,
                0.01f);
}

TEST_F(Controls, ACanvasEnabledComesOutOnTopOfEveryOther) {
    canvas->GetComponent<Canvas>()->sortingOrder = 40;
    GameObject& panel = GameObject::Create("Panel", nullptr, TransformKind::Rect);
    // The panel is inactive while its components are added, so enabling happens once, with the
    // canvas already there. The order must be one above the highest, 40 + 1, as soon as SetActive
    // returns, without a frame in between.
    panel.SetActive(false);
    Canvas& own = panel.AddComponent<Canvas>();
    panel.AddComponent<BringCanvasToFrontOnEnable>();
    panel.SetActive(true);
    EXPECT_EQ(own.sortingOrder, 41);
}
