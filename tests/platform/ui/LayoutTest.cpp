/*
 * Checks where UI boxes land on the screen, in pixels with y growing upwards. Boxes are built
 * under a canvas and their rectangles are compared with hand-worked ones. Changes to the screen
 * size or the scaler show in the next rectangle read, while the aspect ratio fitter needs a tick
 * to write its sizes.
 */
#include "UiTestSupport.h"
#include "platform/ui/AspectRatioFitter.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/UiLayout.h"

#include <cmath>

using namespace tromo::platform;
using tromo::platform::testing::UiFixture;

namespace {

struct LayoutTest : UiFixture {};

void expectRect(Rect actual, Rect expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

} // namespace

TEST_F(LayoutTest, AnchorsPivotAndStretchFollowTheScalerAtAnyScreenSize) {
    GameObject& root = canvas("Canvas");
    root.rectTransform()->sizeDelta = {10, 10}; // a root canvas covers the screen whatever it says
    root.AddComponent<CanvasScaler>();
    GameObject& panel = stretched("Panel", root);
    // On a stretched box sizeDelta is added to the parent's size: -40 leaves a margin of 20 on
    // each side.
    panel.rectTransform()->sizeDelta = {-40, -40};
    GameObject& title = box("Title", panel, {200, 100}, {0, -50});
    RectTransform& t = *title.rectTransform();
    t.anchorMin = t.anchorMax = {0.5f, 1};
    t.pivot = {0.5f, 1};
    GameObject& inner = box("Inner", panel, {300, 200}, {100, 0});
    inner.AddComponent<Canvas>().overrideSorting = true; // a nested canvas is laid out like any box

    expectRect(screenRect(*root.rectTransform()), {0, 0, 1080, 1920});
    expectRect(screenRect(*panel.rectTransform()), {20, 20, 1040, 1880});
    // The panel's top is at 1900 and the title's top edge hangs 50 below it, at 1850, so its
    // bottom is at 1750. Its x is 540 - 100 = 440.
    expectRect(screenRect(t), {440, 1750, 200, 100});
    expectRect(screenRect(*inner.rectTransform()), {490, 860, 300, 200});

    // Half the pixels: the same layout at half the size.
    engine.screen().width = 540;
    engine.screen().height = 960;
    expectRect(screenRect(*panel.rectTransform()), {10, 10, 520, 940});
    expectRect(screenRect(t), {220, 875, 100, 50});

    // Wider than the reference: matching the width doubles everything, matching the height keeps it,
    // and halfway blends in log space.
    engine.screen().width = 2160;
    engine.screen().height = 1920;
    auto& scaler = *root.GetComponent<CanvasScaler>();
    EXPECT_FLOAT_EQ(scaler.scaleFactor(), 2);
    expectRect(screenRect(t), {880, 1580, 400, 200}); // the canvas is 1080 x 960 units
    scaler.matchWidthOrHeight = 1;
    EXPECT_FLOAT_EQ(scaler.scaleFactor(), 1);
    scaler.matchWidthOrHeight = 0.5f;
    // Width ratio 2 and height ratio 1 blend to 2^0.5 x 1^0.5, not to their mean 1.5.
    EXPECT_NEAR(scaler.scaleFactor(), std::sqrt(2.0f), 1e-5f);
    // Ratios 2 and 0.5 cancel out, as their base 2 logarithms are 1 and -1.
    EXPECT_NEAR(CanvasScaler::scaleFactorFor({2160, 960}, {1080, 1920}, 0.5f), 1.0f, 1e-6f);
}

TEST_F(LayoutTest, ScaleAppliesAroundThePivotAndCarriesToChildren) {
    GameObject& root = canvas("Canvas");
    GameObject& card = box("Card", root, {200, 200});
    card.rectTransform()->localScale = {2, 2, 1};
    GameObject& face = stretched("Face", card);
    face.rectTransform()->sizeDelta = {-20, -20};

    expectRect(screenRect(*card.rectTransform()), {340, 760, 400, 400});
    // The face is 180 units wide, and the card's scale doubles that to 360 pixels.
    expectRect(screenRect(*face.rectTransform()), {360, 780, 360, 360});
    const Vector2 local = screenToLocal(*card.rectTransform(), {640, 960});
    // The point is 100 pixels right of the pivot at (540, 960), divided by the scale of 2.
    EXPECT_NEAR(local.x, 50, 1e-4f) << "local points are in the object's own units, from its pivot";
    EXPECT_NEAR(local.y, 0, 1e-4f);
}

TEST_F(LayoutTest, AspectRatioFitterSizesAfterUpdate) {
    GameObject& root = canvas("Canvas");
    GameObject& frame = box("Frame", root, {400, 200});
    GameObject& follow = box("Follow", frame, {300, 10});
    auto& byWidth = follow.AddComponent<AspectRatioFitter>();
    byWidth.aspectMode = AspectRatioFitter::AspectMode::WidthControlsHeight;
    byWidth.aspectRatio = 2;
    GameObject& fit = box("Fit", frame, {10, 10}, {33, 44});
    auto& fitter = fit.AddComponent<AspectRatioFitter>();
    fitter.aspectMode = AspectRatioFitter::AspectMode::FitInParent;
    tick();

    // The width 300 over the ratio 2; the height of 10 it was made with is overwritten.
    EXPECT_FLOAT_EQ(follow.rectTransform()->sizeDelta.y, 150);
    // The largest square inside the 400 x 200 frame, centred in it: the fitter also overrides the
    // offset {33, 44}.
    expectRect(screenRect(*fit.rectTransform()), {440, 860, 200, 200});
    fitter.aspectMode = AspectRatioFitter::AspectMode::EnvelopeParent;
    tick();
    // Now the smallest square that covers the frame, so it sticks out 100 above and below.
    expectRect(screenRect(*fit.rectTransform()), {340, 760, 400, 400});
}
