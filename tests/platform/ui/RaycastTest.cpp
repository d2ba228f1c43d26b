/*
 * Checks which object takes a press when several lie under the same point. Canvases, boxes and
 * images are stacked up, then EventSystem::RaycastAll is asked for the hits, front first, or a
 * click is sent and a button's count is read. Within a test the steps build on each other: later
 * expectations depend on the state left by earlier ones.
 */
#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Mask.h"

using namespace tromo::platform;
using tromo::platform::testing::UiFixture;

namespace {

struct RaycastTest : UiFixture {
    // Null when nothing under the point takes a press.
    GameObject* topAt(Vector2 p) {
        auto hits = EventSystem::RaycastAll(p);
        return hits.empty() ? nullptr : hits.front().gameObject;
    }
};

} // namespace

TEST_F(RaycastTest, APopupCanvasBlocksClicksBelowUnlessItLetsThemThrough) {
    GameObject& main = canvas("Main", 0);
    GameObject& play = box("Play", main, {300, 100});
    image(play);
    int clicks = 0;
    auto sub = play.AddComponent<Button>().onClick.subscribe([&] { ++clicks; });
    const Vector2 at = centre(play);
    click(at);
    EXPECT_EQ(clicks, 1);

    GameObject& popup = canvas("Popup", 10);
    GameObject& shade = stretched("Shade", popup);
    image(shade).color = Color::clear(); // invisible, yet it takes the press
    const auto hits = EventSystem::RaycastAll(at);
    // Just the two images: the canvas objects themselves carry no graphic and give no hit.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject, &shade);
    EXPECT_EQ(hits[1].gameObject, &play);
    click(at);
    EXPECT_EQ(clicks, 1);

    auto& group = popup.AddComponent<CanvasGroup>();
    // The group sits on the popup's root, yet it also lets presses through the shade, its child.
    group.blocksRaycasts = false;
    click(at);
    EXPECT_EQ(clicks, 2);

    group.blocksRaycasts = true;
    popup.SetActive(false);
    click(at);
    EXPECT_EQ(clicks, 3) << "inactive objects do not block";

    popup.SetActive(true);
    popup.GetComponent<Canvas>()->sortingOrder = -1;
    click(at);
    EXPECT_EQ(clicks, 4) << "the sorting order decides, not the creation order";
}

TEST_F(RaycastTest, TopmostIsByOrderThenCreationThenHierarchy) {
    GameObject& first = canvas("First", 3);
    GameObject& a = stretched("A", first);
    image(a);
    GameObject& second = canvas("Second", 3);
    GameObject& b = stretched("B", second);
    image(b);
    const Vector2 p{540, 960};
    EXPECT_EQ(topAt(p), &b) << "equal orders: the later created canvas is on top";

    // Within a canvas, children draw over their parent and later siblings over earlier ones.
    GameObject& back = stretched("Back", b);
    image(back);
    GameObject& front = box("Front", b, {100, 100});
    image(front);
    EXPECT_EQ(topAt(p), &front);
    back.SetAsLastSibling();
    EXPECT_EQ(topAt(p), &back);
    // This takes it out of the raycast, though it is still the last sibling.
    back.GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(topAt(p), &front);

    // A nested canvas with its own sorting comes out at its own order.
    GameObject& badge = box("Badge", a, {50, 50});
    image(badge);
    badge.AddComponent<Canvas>().overrideSorting = true;
    // Badge is a child of A, whose canvas has order 3 and lies under B, so it is its own order 4
    // that lifts it over B and Front.
    badge.GetComponent<Canvas>()->sortingOrder = 4;
    EXPECT_EQ(topAt(p), &badge);

    // A mask clips what its children take: a row scrolled out of the viewport cannot be pressed.
    GameObject& top = canvas("Top", 9);
    GameObject& viewport = box("Viewport", top, {200, 200});
    viewport.AddComponent<Mask>();
    GameObject& row = box("Row", viewport, {200, 100}, {0, 400});
    image(row);
    // The viewport covers y 860 to 1060 and the row's centre is at 1360. Front and Badge are too
    // small to reach that point and Back takes no presses, so B gets it.
    EXPECT_EQ(topAt(centre(row)), &b);
    row.rectTransform()->anchoredPosition = {};
    EXPECT_EQ(topAt(centre(row)), &row);

    GameObject& hidden = canvas("Hidden", 42);
    hidden.SetActive(false);
    EXPECT_EQ(Canvas::maxSortingOrder(), 42) << "inactive canvases count";
    EXPECT_EQ(topAt(p), &row);
}
