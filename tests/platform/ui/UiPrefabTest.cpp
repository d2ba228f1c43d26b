/*
 * Builds UI from JSON prefabs and uses it as a player would. Instantiate turns each JSON object
 * into a game object with its components and children, and names in the data are resolved to enum
 * values, component methods and other objects. The tests check the loaded values, send clicks to
 * see that events reach the bound methods, and cover a bad enum name and a duplicate event system.
 */
#include "UiTestSupport.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiLayout.h"

#include <string>
#include <vector>

using namespace tromo::platform;
using tromo::platform::testing::UiFixture;

namespace {

// Target of the menu's events: it counts the calls, so a test sees whether a method was reached
// and how often.
class MenuActions : public Component {
    TROMO_COMPONENT(MenuActions)
public:
    int plays = 0;
    int soundChanges = 0;
    void OnPlay() { ++plays; }
    void OnSound() { ++soundChanges; }
};

// Registers the methods by name, which is how "MenuActions.OnPlay" in the data finds its method.
void MenuActions::bind(TypeBuilder<MenuActions>& b) {
    b.TROMO_METHOD(OnPlay).TROMO_METHOD(OnSound);
}

struct UiPrefabTest : UiFixture {
    // The type has to be known before a prefab that names it is instantiated.
    UiPrefabTest() { TypeRegistry::instance().add<MenuActions>(); }
};

// With a reference of 540 x 960 on a 1080 x 1920 screen, each unit is 2 pixels. Values starting
// with @ point to another object by its path below the root. The Play label and the Check image
// take no presses, so these go to the button and the toggle behind them.
const char* kMenu = R"({
    "name": "Menu", "rect": {"anchor": "stretch"},
    "components": [{"type": "Canvas", "sortingOrder": 5},
                   {"type": "CanvasScaler", "referenceResolution": [540, 960]},
                   {"type": "MenuActions"}],
    "children": [
        {"name": "Play", "rect": {"sizeDelta": [200, 80], "anchoredPosition": [0, -100]},
         "components": [{"type": "Image", "sprite": "ui/button", "color": "#3366FF", "imageType": "Sliced"},
                        {"type": "Button", "onClick": "MenuActions.OnPlay"}],
         "children": [{"name": "Label", "rect": {"anchor": "stretch"},
                       "components": [{"type": "Text", "text": "<b>Play</b>", "fontSize": 40,
                                       "alignment": "UpperLeft", "fontStyle": 2, "raycastTarget": false}]}]},
        {"name": "Sound", "rect": {"sizeDelta": [80, 80], "anchoredPosition": [0, 100]},
         "components": [{"type": "Image"},
                        {"type": "Toggle", "isOn": true, "graphic": "@Sound/Check",
                         "onValueChanged": "MenuActions.OnSound"}],
         "children": [{"name": "Check", "rect": {"anchor": "stretch"},
                       "components": [{"type": "Image", "raycastTarget": false}]}]},
        {"name": "Secret", "rect": {"sizeDelta": [400, 80], "anchoredPosition": [0, 300]},
         "components": [{"type": "Image"},
                        {"type": "InputField", "contentType": "Password", "characterLimit": 4, "text": "secret",
                         "textComponent": "@Secret/Text"}],
         "children": [{"name": "Text", "rect": {"anchor": "stretch"}, "components": [{"type": "Text"}]}]}
    ]
})";

} // namespace

TEST_F(UiPrefabTest, AMenuFromDataWiresItsControlsToComponentMethods) {
    GameObject* menu = Instantiate(Prefab{"Menu", nlohmann::json::parse(kMenu)});
    ASSERT_NE(menu, nullptr);
    tick();
    auto* actions = menu->GetComponent<MenuActions>();
    GameObject& play = *menu->Find("Play");
    // 100 units below the centre: 960 - 100 x 2 = 760.
    EXPECT_EQ(centre(play), (Vector2{540, 760})) << "laid out in 540 x 960 units on a 1080 x 1920 screen";

    const Image& face = *play.GetComponent<Image>();
    EXPECT_EQ(face.sprite, "ui/button");
    EXPECT_EQ(face.type, Image::Type::Sliced);
    EXPECT_NEAR(face.color.b, 1, 1e-6f);
    const Text& label = *menu->Find("Play/Label")->GetComponent<Text>();
    EXPECT_EQ(label.alignment, Text::TextAnchor::UpperLeft);
    // The data gives fontStyle as a number but alignment by its name.
    EXPECT_EQ(label.fontStyle, Text::FontStyle::Italic);
    EXPECT_EQ(label.plainText(), "Play");

    click(centre(play));
    EXPECT_EQ(actions->plays, 1) << "the press lands on the button through its label";

    GameObject& sound = *menu->Find("Sound");
    click(centre(sound));
    EXPECT_FALSE(sound.GetComponent<Toggle>()->isOn);
    EXPECT_FALSE(menu->Find("Sound/Check")->GetComponent<Image>()->enabled());
    // One call, for the click alone: loading isOn as true raised none.
    EXPECT_EQ(actions->soundChanges, 1);

    const auto& secret = *menu->Find("Secret")->GetComponent<InputField>();
    // The six letters are cut to the limit of 4 while loading, and the masked text is already on
    // the label.
    EXPECT_EQ(secret.text(), "secr");
    EXPECT_EQ(menu->Find("Secret/Text")->GetComponent<Text>()->text, "\u2022\u2022\u2022\u2022");

    // A canvas given no "rect" in data still lays its children out through its scaler.
    GameObject* hud = Instantiate(Prefab{"Hud", nlohmann::json::parse(R"({
        "name": "Hud", "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "referenceResolution": [540, 960]}],
        "children": [{"name": "Dot", "rect": {"sizeDelta": [10, 10]}, "components": [{"type": "Image"}]}]})")});
    GameObject& dot = *hud->Find("Dot");
    // 10 units are 20 pixels, centred on (540, 960).
    EXPECT_EQ(screenRect(*dot.rectTransform()), (Rect{530, 950, 20, 20}));
    const auto hits = EventSystem::RaycastAll({531, 951});
    // The first menu is still there, but none of its controls covers this point: Play ends at y
    // 840 and Sound starts at 1080.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].gameObject, &dot);
}

TEST_F(UiPrefabTest, BadEnumNamesAreReportedAndASecondEventSystemLeaves) {
    std::vector<std::string> lines;
    auto previous = Log::setSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    GameObject* label = Instantiate(Prefab{"Label", nlohmann::json::parse(R"({
        "name": "Label", "rect": {}, "components": [{"type": "Text", "alignment": "Sideways"}]})")});
    // Put back before the assertions: a failing ASSERT leaves the test at once, and the sink
    // writes to a local vector.
    Log::setSink(previous);
    ASSERT_NE(label, nullptr);
    // The unknown name leaves the default in place, and the label is still built.
    EXPECT_EQ(label->GetComponent<Text>()->alignment, Text::TextAnchor::MiddleCenter);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("expected one of UpperLeft"), std::string::npos) << lines[0];

    EXPECT_EQ(EventSystem::current(), events);
    EXPECT_EQ(events->gameObject().scene(), &engine.persistentScene());
    // Held in a Ref, not a plain pointer, because it is tested after the tick in which the object
    // goes away.
    Ref<GameObject> second(Instantiate(Prefab{"Events", nlohmann::json::parse(R"({
        "name": "Second", "components": [{"type": "EventSystem"}]})")}));
    tick();
    EXPECT_FALSE(second);
    EXPECT_EQ(EventSystem::current(), events);
}
