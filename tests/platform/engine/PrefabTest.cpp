/*
 * Checks how JSON data becomes objects and components, how faulty data is handled, and how
 * rectangles are laid out. A test component declares its fields and method by name, the fixture
 * registers it, and the templates then refer to it by type name and to other objects by paths
 * starting with @. Faulty input is judged by what still gets built and by the lines a temporary
 * log sink collects. The layout test stands apart and works out rectangles against a fixed parent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/RectTransform.h"

using namespace tromo::platform;

namespace {

class Panel : public Component {
    TROMO_COMPONENT(Panel)
public:
    std::string title;
    int count = 0;
    float weight = 0;
    Color tint;
    Ref<GameObject> target;
    Ref<Panel> sibling;
    std::vector<Ref<GameObject>> items;
    Event<> pressed;
    int pokes = 0;
    void Poke() { ++pokes; }
    // Set from target inside Awake, because checking target after Instantiate could not show
    // whether it was resolved before or after the hook.
    bool sawTargetInAwake = false;

protected:
    void Awake() override { sawTargetInAwake = static_cast<bool>(target); }
};

// These names are the keys and binding targets that the JSON below uses. The two members left out,
// pokes and sawTargetInAwake, are only read by the tests.
void Panel::bind(TypeBuilder<Panel>& b) {
    b.TROMO_FIELD(title).TROMO_FIELD(count).TROMO_FIELD(weight).TROMO_FIELD(tint).TROMO_FIELD(target).TROMO_FIELD(sibling).TROMO_FIELD(items).TROMO_FIELD(pressed);
    b.TROMO_METHOD(Poke);
}

// Replaces the log sink for as long as it lives and puts the previous one back afterwards. The
// sink captures this, so the object must stay where it was created.
struct LogCapture {
    std::vector<std::string> lines;
    Log::Sink previous;
    LogCapture() {
        // The sink receives a view, so the text is copied into a string that outlives the call.
        previous = Log::setSink([this](LogLevel, std::string_view line) { lines.emplace_back(line); });
    }
    ~LogCapture() { Log::setSink(previous); }
    bool contains(std::string_view fragment) const {
        for (auto& l : lines) {
            if (l.find(fragment) != std::string::npos) return true;
        }
        return false;
    }
};

struct PrefabFixture : ::testing::Test {
    // Has to happen before Instantiate, which finds the component through the "Panel" string in
    // the data.
    PrefabFixture() { TypeRegistry::instance().add<Panel>(); }
    Engine engine;
};

} // namespace

TEST_F(PrefabFixture, FieldsReferencesAndBindingsResolveBeforeAwake) {
    auto data = nlohmann::json::parse(R"({
        "name": "Root", "rect": {"anchor": "stretch"},
        "components": [{"type": "Panel", "title": "Hello", "count": 3, "weight": 0.5, "tint": "#FF000080",
                        "target": "@Body/Leaf", "sibling": "@Body", "items": ["@Body", "@Body/Leaf"],
                        "pressed": ["Panel.Poke", "@Body:Panel.Poke"]}],
        "children": [{"name": "Body", "components": [{"type": "Panel"}],
                      "children": [{"name": "Leaf", "active": false}]}]
    })");
    GameObject* root = Instantiate(Prefab{"Test", data});
    ASSERT_NE(root, nullptr);
    Panel* panel = root->GetComponent<Panel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->title, "Hello");
    EXPECT_EQ(panel->count, 3);
    EXPECT_FLOAT_EQ(panel->weight, 0.5f);
    // The last two hex digits of #FF000080 are the alpha: 80 is 128, so about 0.502.
    EXPECT_NEAR(panel->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(panel->target.get(), root->Find("Body/Leaf"));
    // Leaf comes later in the data than the panel pointing at it, so references can only be filled
    // in once the objects exist, and Awake has to wait for that.
    EXPECT_TRUE(panel->sawTargetInAwake);
    EXPECT_EQ(panel->sibling.get(), root->Find("Body")->GetComponent<Panel>());
    ASSERT_EQ(panel->items.size(), 2u);
    EXPECT_NE(root->Find("Body")->rectTransform(), nullptr) << "children of UI objects are UI objects";
    EXPECT_FALSE(root->Find("Body/Leaf")->activeSelf());

    // One raise runs both bindings: "Panel.Poke" reaches the panel on the root itself,
    // "@Body:Panel.Poke" the one on the child.
    panel->pressed.invoke();
    EXPECT_EQ(panel->pokes, 1) << "a binding without a path finds the nearest component of its type";
    EXPECT_EQ(panel->sibling->pokes, 1);
}

TEST_F(PrefabFixture, BrokenPartsAreLoggedAndLeftOut) {
    LogCapture log;
    auto data = nlohmann::json::parse(R"({
        "name": "Root",
        "components": [{"type": "NoSuchType"}, {"type": "Panel", "count": "three", "target": "@Missing",
                        "pressed": "Panel.NoSuchMethod", "unknownField": 1}],
        "children": [42, {"name": "Fine"}]
    })");
    // Each fault costs only its own part: the unknown type does not stop Panel from being added,
    // count and target keep their defaults, and the child given as 42 is skipped while Fine is
    // built.
    GameObject* root = Instantiate(Prefab{"Broken", data});
    ASSERT_NE(root, nullptr);
    Panel* panel = root->GetComponent<Panel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->count, 0);
    EXPECT_FALSE(panel->target);
    EXPECT_NE(root->Find("Fine"), nullptr);
    EXPECT_TRUE(log.contains("unknown component type NoSuchType"));
    EXPECT_TRUE(log.contains("expected an integer"));
    EXPECT_TRUE(log.contains("no object at @Missing"));
    EXPECT_TRUE(log.contains("no method Panel.NoSuchMethod"));
    EXPECT_TRUE(log.contains("Broken (Root)")) << "errors name the file and the object";
}

TEST_F(PrefabFixture, DataThatIsNotATemplateGivesNothing) {
    LogCapture log;
    EXPECT_EQ(Instantiate(Prefab{"Bad", nlohmann::json::array()}), nullptr);
    Scene& scene = engine.createScene("S");
    // The list is named "roots" here, so the required "objects" is missing and the build reports
    // false.
    EXPECT_FALSE(buildScene(scene, nlohmann::json::parse(R"({"roots": []})"), "S.json"));
    EXPECT_TRUE(log.contains("scene data needs an \"objects\" list"));
}

TEST(RectTransformTest, LaysOutByAnchorsPivotAndSize) {
    Engine engine;
    GameObject& o = GameObject::Create("R", nullptr, TransformKind::Rect);
    RectTransform& rect = *o.rectTransform();
    const Rect parent{0, 0, 1000, 2000};
    rect.stretchToParent();
    EXPECT_EQ(rect.rectIn(parent), parent);
    // Both anchors sit at the middle of the top edge, (500, 2000), and the offset moves the pivot
    // to (500, 1950). The pivot is the rectangle's own top centre, so left is 500 - 100 = 400 and
    // bottom is 1950 - 100 = 1850; y grows upwards.
    rect.anchorMin = rect.anchorMax = {0.5f, 1};
    rect.pivot = {0.5f, 1};
    rect.sizeDelta = {200, 100};
    rect.anchoredPosition = {0, -50};
    EXPECT_EQ(rect.rectIn(parent), (Rect{400, 1850, 200, 100}));
    // The anchors now span the bottom edge, so sizeDelta is added to that span: width 1000 - 40 =
    // 960, height 0 + 120 = 120. The pivot lies at (500, 10), which puts the left side at 500 -
    // 480 = 20.
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 0};
    rect.pivot = {0.5f, 0};
    rect.sizeDelta = {-40, 120};
    rect.anchoredPosition = {0, 10};
    EXPECT_EQ(rect.rectIn(parent), (Rect{20, 10, 960, 120}));
}
