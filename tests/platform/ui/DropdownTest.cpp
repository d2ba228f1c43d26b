#include "platform/ui/Dropdown.h"

#include "UiTestSupport.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UiLayout.h"

#include <string>
#include <vector>

using namespace tromo::platform;
using tromo::platform::testing::UiFixture;

namespace {

std::vector<std::string> numbered(int first, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back(std::to_string(first + i));
    return out;
}

// A 600 x 100 field with its caption, `offset` from the screen centre, on a full-screen canvas.
struct DropdownTest : UiFixture {
    GameObject* root = nullptr;
    GameObject* field = nullptr;
    Dropdown* dropdown = nullptr;
    Text* caption = nullptr;
    std::vector<int> heard;
    Subscription sub;

    void make(Vector2 offset = {}) {
        root = &canvas("Canvas");
        field = &box("Field", *root, {600, 100}, offset);
        image(*field);
        dropdown = &field->AddComponent<Dropdown>();
        GameObject& label = stretched("Caption", *field);
        caption = &label.AddComponent<Text>();
        caption->raycastTarget = false;
        dropdown->captionText = caption;
        dropdown->itemHeight = 80;
        dropdown->visibleItems = 5;
        sub = dropdown->onValueChanged.subscribe([this](int v) { heard.push_back(v); });
        tick();
    }
    GameObject* item(int i) const {
        return dropdown->list() ? dropdown->list()->Find("Content/Item " + std::to_string(i)) : nullptr;
    }
    // Whether the middle of the item lies inside the open list's visible rectangle.
    bool showing(int i) const {
        GameObject* o = item(i);
        if (!o)
            return false;
        const Rect view = screenRect(*dropdown->list()->rectTransform());
        const Vector2 c = centre(*o);
        return c.y > view.y && c.y < view.y + view.height;
    }
};

} // namespace

TEST_F(DropdownTest, ClickOpensTheListAnOptionChoosesAndAPressElsewhereOnlyCloses) {
    make();
    dropdown->AddOptions(numbered(1, 31));
    EXPECT_EQ(caption->text, "1");
    EXPECT_FALSE(dropdown->IsExpanded());

    click(centre(*field));
    ASSERT_TRUE(dropdown->IsExpanded());
    tick();
    ASSERT_NE(item(30), nullptr);
    EXPECT_EQ(item(30)->Find("Label")->GetComponent<Text>()->text, "31");
    // Five rows show, hanging under the field.
    const Rect list = screenRect(*dropdown->list()->rectTransform());
    EXPECT_FLOAT_EQ(list.height, 400);
    EXPECT_FLOAT_EQ(list.y + list.height, screenRect(*field->rectTransform()).y);
    EXPECT_TRUE(showing(4));
    EXPECT_FALSE(showing(5));

    click(centre(*item(2)));
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(caption->text, "3");
    EXPECT_EQ(heard, std::vector<int>{2});
    tick();
    EXPECT_EQ(root->Find("Blocker"), nullptr) << "closing removes what the open list added";
    EXPECT_EQ(field->Find("Dropdown List"), nullptr);

    // Open again: a press away from the list closes it and changes nothing.
    click(centre(*field));
    ASSERT_TRUE(dropdown->IsExpanded());
    click({100, 1800});
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(heard.size(), 1u);

    // Choosing the option already chosen closes without a change to tell.
    click(centre(*field));
    tick();
    click(centre(*item(2)));
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(heard.size(), 1u);

    // A field that cannot be pressed does not open; nor does one going out of sight stay open.
    dropdown->interactable = false;
    click(centre(*field));
    EXPECT_FALSE(dropdown->IsExpanded());
    dropdown->interactable = true;
    click(centre(*field));
    ASSERT_TRUE(dropdown->IsExpanded());
    field->SetActive(false);
    EXPECT_FALSE(dropdown->IsExpanded());
    tick();
    EXPECT_EQ(root->Find("Blocker"), nullptr);
}

TEST_F(DropdownTest, TheListOpensAtTheChoiceAndScrolls) {
    make();
    dropdown->AddOptions(numbered(1905, 122));
    dropdown->SetValueWithoutNotify(500);
    EXPECT_EQ(dropdown->value(), 121) << "a value past the options is held at the last";
    EXPECT_EQ(caption->text, "2026");
    EXPECT_TRUE(heard.empty());

    click(centre(*field));
    tick();
    EXPECT_TRUE(dropdown->listScrolls());
    EXPECT_FLOAT_EQ(dropdown->listScrollPosition(), 1) << "the last option chosen: the list opens at its end";
    EXPECT_TRUE(showing(121));
    EXPECT_FALSE(showing(100));

    // The wheel over the list moves it towards its start; a shown option is then chosen by a press.
    const Vector2 over = centre(*dropdown->list());
    for (int i = 0; i < 20; ++i) {
        engine.input().queueScroll(over, {0, 1});
        tick();
    }
    EXPECT_LT(dropdown->listScrollPosition(), 1);
    int shown = -1;
    for (int i = 0; i < 122 && shown < 0; ++i) {
        if (showing(i))
            shown = i;
    }
    ASSERT_GE(shown, 0);
    ASSERT_LT(shown, 110);
    click(centre(*item(shown)));
    EXPECT_EQ(dropdown->value(), shown);
    EXPECT_EQ(caption->text, std::to_string(1905 + shown));
    EXPECT_EQ(heard, std::vector<int>{shown});

    // A press on an option that turns into a drag scrolls the list and chooses nothing.
    click(centre(*field));
    tick();
    const float before = dropdown->listScrollPosition();
    const Vector2 start = centre(*item(shown));
    pointer(PointerPhase::Down, start);
    tick();
    for (int step = 1; step <= 4; ++step) {
        pointer(PointerPhase::Move, start + Vector2{0, 60.0f * static_cast<float>(step)});
        tick();
    }
    pointer(PointerPhase::Up, start + Vector2{0, 240});
    tick();
    EXPECT_TRUE(dropdown->IsExpanded());
    EXPECT_GT(dropdown->listScrollPosition(), before) << "dragged up, the list moves on towards its end";
    EXPECT_EQ(dropdown->value(), shown);
    EXPECT_EQ(heard.size(), 1u);
    click({100, 1800});

    // The chosen option in the middle comes up in the middle of the list.
    dropdown->setValue(60);
    click(centre(*field));
    tick();
    EXPECT_TRUE(showing(58) && showing(60) && showing(62));
}

TEST_F(DropdownTest, AFieldNearTheBottomOpensUpwards) {
    make({0, -900});
    dropdown->AddOptions({"Jan", "Feb", "Mar"});
    click(centre(*field));
    ASSERT_TRUE(dropdown->IsExpanded());
    tick();
    const Rect list = screenRect(*dropdown->list()->rectTransform());
    const Rect own = screenRect(*field->rectTransform());
    EXPECT_FLOAT_EQ(list.y, own.y + own.height);
    EXPECT_FLOAT_EQ(list.height, 240) << "three options need only three rows";
    EXPECT_FALSE(dropdown->listScrolls());
    click(centre(*item(1)));
    EXPECT_EQ(caption->text, "Feb");
}
