#include "platform/ui/ScrollRect.h"

#include "UiTestSupport.h"

#include <cmath>
#include <vector>

using namespace tromo::platform;
using tromo::platform::testing::UiFixture;

namespace {

// A 400 x 400 viewport at the screen centre (y 760..1160) over a 1200-high list hung from its top.
struct ScrollRectTest : UiFixture {
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;

    ScrollRectTest() {
        GameObject& root = canvas("Canvas");
        GameObject& view = box("List", root, {400, 400});
        image(view);
        scroll = &view.AddComponent<ScrollRect>();
        GameObject& c = GameObject::Create("Content", &view, TransformKind::Rect);
        content = c.rectTransform();
        content->anchorMin = {0, 1};
        content->anchorMax = {1, 1};
        content->pivot = {0.5f, 1};
        content->sizeDelta = {0, 1200};
        scroll->content = content;
    }
};

} // namespace

TEST_F(ScrollRectTest, DragMovesReleaseGlidesAndDecaysAndTheEndsHold) {
    tick();
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 1) << "the list starts at its top";

    // Pushing the top further down is held at the end.
    pointer(PointerPhase::Down, {540, 900});
    tick();
    pointer(PointerPhase::Move, {540, 880});
    tick();
    pointer(PointerPhase::Move, {540, 700});
    tick();
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0);
    pointer(PointerPhase::Up, {540, 700});
    tick();

    // Dragged up: the content follows from where the drag began, then glides on after release.
    pointer(PointerPhase::Down, {540, 800});
    tick();
    pointer(PointerPhase::Move, {540, 815});
    tick();
    pointer(PointerPhase::Move, {540, 915});
    tick();
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 100);
    pointer(PointerPhase::Move, {540, 965});
    tick();
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 150);
    pointer(PointerPhase::Up, {540, 965});
    tick();
    const float speed = scroll->velocity.y;
    EXPECT_GT(speed, 100);
    const float before = content->anchoredPosition.y;
    tick();
    EXPECT_NEAR(scroll->velocity.y, speed * std::pow(0.135f, 1 / 30.0f), 1e-2f);
    EXPECT_NEAR(content->anchoredPosition.y, before + scroll->velocity.y / 30, 1e-2f);

    // A finger down stops the glide.
    pointer(PointerPhase::Down, {540, 960});
    tick();
    EXPECT_EQ(scroll->velocity, (Vector2{}));
    pointer(PointerPhase::Up, {540, 960});
    tick();

    // The far end holds too, and the value changes are told.
    std::vector<Vector2> heard;
    auto sub = scroll->onValueChanged.subscribe([&](Vector2 p) { heard.push_back(p); });
    scroll->velocity = {0, 5000};
    tick(60);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 800);
    EXPECT_EQ(scroll->velocity, (Vector2{}));
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 0);
    ASSERT_FALSE(heard.empty());
    EXPECT_FLOAT_EQ(heard.back().y, 0);
}

TEST_F(ScrollRectTest, WheelAndNormalizedPositionMoveWithinBounds) {
    tick();
    scroll->scrollSensitivity = 50;
    engine.input().queueScroll({540, 960}, {0, -1}); // towards the user: further down the list
    tick();
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 50);
    engine.input().queueScroll({540, 960}, {0, 3});
    tick();
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0);
    engine.input().queueScroll({10, 10}, {0, -1}); // not over the list
    tick();
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0);

    scroll->setNormalizedPosition({0, 0.25f});
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 600);
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 0.25f);
    scroll->horizontal = true; // content no wider than the view: it stays put
    content->anchoredPosition.x = 30;
    tick();
    EXPECT_FLOAT_EQ(content->anchoredPosition.x, 0);
}
