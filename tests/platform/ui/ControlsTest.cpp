/*
 * Plays pointer input against a small canvas and checks how buttons, lists, toggles and sliders
 * react. Each test builds its tree with the fixture's helpers, subscribes to a control's event,
 * sends presses, moves and releases, and ticks before reading the result. What was heard is
 * compared with the control's state, since some changes must be silent and refused ones must tell
 * nothing. Positions are in screen units, so expected values depend on the box sizes and offsets
 * chosen here.
 */
#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"

#include <string>
#include <vector>

using namespace tromo::platform;
using tromo::platform::testing::UiFixture;

namespace {

struct ControlsTest : UiFixture {};

} // namespace

TEST_F(ControlsTest, ButtonClicksOnlyWhenInteractableThroughEveryGroupAbove) {
    GameObject& root = canvas("Canvas");
    GameObject& panel = stretched("Panel", root);
    GameObject& o = box("Ok", panel, {300, 100});
    Image& face = image(o);
    Button& button = o.AddComponent<Button>();
    int clicks = 0;
    auto sub = button.onClick.subscribe([&] { ++clicks; });

    button.interactable = false;
    click(centre(o));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(face.tint, button.disabledColor) << "the target graphic defaults to the button's own";

    button.interactable = true;
    auto& group = panel.AddComponent<CanvasGroup>();
    // The button's own flag stays true. Only the group on the parent panel blocks it, so
    // IsInteractable has to look up the hierarchy.
    group.interactable = false;
    EXPECT_FALSE(button.IsInteractable());
    click(centre(o));
    EXPECT_EQ(clicks, 0);

    group.interactable = true;
    click(centre(o));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(face.tint, button.normalColor);

    // Released somewhere else: no click.
    pointer(PointerPhase::Down, centre(o));
    // The press began on the button, but a click also needs the release to be over it.
    pointer(PointerPhase::Up, {10, 10});
    tick();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, ADragInsideAListCancelsTheClickButASmallWobbleDoesNot) {
    GameObject& root = canvas("Canvas");
    GameObject& list = box("List", root, {600, 600});
    image(list);
    auto& scroll = list.AddComponent<ScrollRect>();
    GameObject& content = stretched("Content", list);
    content.rectTransform()->sizeDelta = {0, 1200};
    scroll.content = content.rectTransform();
    GameObject& row = box("Row", content, {600, 100});
    image(row);
    int clicks = 0;
    auto sub = row.AddComponent<Button>().onClick.subscribe([&] { ++clicks; });
    // The point is taken once, before anything scrolls, so later events are offsets from a fixed
    // screen position and not from the row as it moves with the list.
    const Vector2 at = centre(row);

    pointer(PointerPhase::Down, at);
    pointer(PointerPhase::Move, at + Vector2{0, 6});
    pointer(PointerPhase::Up, at + Vector2{0, 6});
    tick();
    EXPECT_EQ(clicks, 1) << "within the drag threshold it is still a click";

    pointer(PointerPhase::Down, at);
    tick();
    // A move of 6 still counted as a click and 40 starts a drag, so the threshold lies between
    // them. The ticks in between let the press be seen before the list takes it over.
    pointer(PointerPhase::Move, at + Vector2{0, 40});
    tick();
    EXPECT_FALSE(row.GetComponent<Button>()->isPressed()) << "the press ends when the list takes the drag";
    pointer(PointerPhase::Up, at);
    tick();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(scroll.isDragging());
}

TEST_F(ControlsTest, ToggleGroupKeepsExactlyOneOnAndTellsEachChange) {
    GameObject& root = canvas("Canvas");
    auto& group = root.AddComponent<ToggleGroup>();
    std::vector<std::string> heard;
    std::vector<Toggle*> toggles;
    std::vector<Subscription> subs;
    for (int i = 0; i < 3; ++i) {
        // The boxes are 100 wide and 200 apart, at -200, 0 and 200, so they never overlap and a
        // click reaches only one toggle.
        GameObject& o =
            box("T" + std::to_string(i), root, {100, 100}, {static_cast<float>(i) * 200 - 200, 0});
        image(o);
        GameObject& check = stretched("Check", o);
        Image& mark = image(check);
        auto& t = o.AddComponent<Toggle>();
        t.group = &group;
        t.graphic = &mark;
        subs.push_back(t.onValueChanged.subscribe(
            [&heard, i](bool on) { heard.push_back(std::to_string(i) + (on ? " on" : " off")); }));
        toggles.push_back(&t);
    }
    // The first toggle is switched on during this tick, after the subscriptions exist, which is
    // why the change is heard.
    tick();
    EXPECT_TRUE(toggles[0]->isOn) << "a group without switch-off starts with its first toggle on";
    EXPECT_EQ(heard, (std::vector<std::string>{"0 on"}));

    heard.clear();
    click(centre(toggles[2]->gameObject()));
    // The old toggle reports off before the new one reports on, so a listener never hears of two
    // being on.
    EXPECT_EQ(heard, (std::vector<std::string>{"0 off", "2 on"}));
    EXPECT_FALSE(toggles[0]->isOn);
    EXPECT_FALSE(toggles[0]->graphic->enabled());
    EXPECT_TRUE(toggles[2]->graphic->enabled());

    heard.clear();
    // Clicking the toggle that is on and switching it off in code are both refused, and neither
    // raises an event.
    click(centre(toggles[2]->gameObject()));
    toggles[2]->setIsOn(false);
    EXPECT_TRUE(toggles[2]->isOn) << "the last one on stays on";
    EXPECT_TRUE(heard.empty());

    // Skipping the notice does not skip the group rule: toggle 2 still goes off, and that change
    // is silent too.
    toggles[1]->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(toggles[2]->isOn);

    group.allowSwitchOff = true;
    click(centre(toggles[1]->gameObject()));
    EXPECT_EQ(heard, (std::vector<std::string>{"1 off"}));
    EXPECT_FALSE(group.AnyTogglesOn());
}

TEST_F(ControlsTest, SliderClampsRoundsAndFollowsTheFinger) {
    GameObject& root = canvas("Canvas");
    GameObject& o = box("Volume", root, {400, 40});
    image(o);
    GameObject& area = stretched("Fill Area", o);
    GameObject& fill = stretched("Fill", area);
    auto& slider = o.AddComponent<Slider>();
    slider.fillRect = fill.rectTransform();
    std::vector<float> heard;
    auto sub = slider.onValueChanged.subscribe([&](float v) { heard.push_back(v); });

    // The range is still 0 to 1. 5 is clamped to 1, the following 1 changes nothing, and -3 is
    // clamped to 0, so three calls give two events.
    slider.setValue(5);
    slider.setValue(1);
    slider.setValue(-3);
    EXPECT_EQ(heard, (std::vector<float>{1, 0})) << "clamped, and only changes are told";

    slider.maxValue = 10;
    slider.wholeNumbers = true;
    // 3.6 rounds to 4, which is 0.4 of the range up to 10. That fraction becomes the right anchor
    // of the fill.
    slider.setValue(3.6f);
    EXPECT_FLOAT_EQ(slider.value(), 4);
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 0.4f);
    EXPECT_FLOAT_EQ(fill.rectTransform()->anchorMax.x, 0.4f);
    slider.SetValueWithoutNotify(7);
    EXPECT_EQ(heard.back(), 4);

    // The slider spans x 340..740: a press at a quarter and a drag to three quarters.
    slider.wholeNumbers = false;
    // (440 - 340) / 400 is 0.25, so the value is 2.5, and x 640 gives 0.75 and 7.5. Whole numbers
    // are switched off first because neither value would survive rounding. The small changes in y
    // have no effect.
    pointer(PointerPhase::Down, {440, 960});
    tick();
    EXPECT_FLOAT_EQ(slider.value(), 2.5f);
    pointer(PointerPhase::Move, {442, 961});
    pointer(PointerPhase::Move, {640, 965});
    pointer(PointerPhase::Up, {640, 965});
    tick();
    EXPECT_FLOAT_EQ(slider.value(), 7.5f);
    EXPECT_FLOAT_EQ(fill.rectTransform()->anchorMax.x, 0.75f);
}
