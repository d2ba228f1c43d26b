/*
 * Runs the animator against a small controller written as JSON, then checks the controller reader
 * and the figure controller shipped as content. The fixture builds a figure with one arm, and
 * tests set parameters and call advance with chosen time steps, so each blend can be worked out by
 * hand. What happens is observed through the arm's angle, the state queries, a journal of entered
 * and left states, and a listener for clip events.
 */
#include "platform/render/Animator.h"

#include "platform/content/ContentCatalogue.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/render/AnimatorController.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace tromo::platform;

namespace {

// A two-state machine: a looping stand and a one-second wave the trigger "WAVE" starts, blended over
// half a second each way, with an event in the middle of the wave.
const char* kController = R"({
  "parameters": [ { "name": "WAVE", "type": "trigger" }, { "name": "calm", "type": "bool" } ],
  "defaultState": "Stand",
  "states": [
    { "name": "Stand", "tag": "Idle", "behaviours": ["Recorder"],
      "clip": { "length": 2, "loop": true, "curves": [ { "path": "Arm", "property": "rotation", "keys": [[0, 0, 0, 0]] } ] } },
    { "name": "Wave", "behaviours": ["Recorder"],
      "clip": { "length": 1, "curves": [ { "path": "Arm", "property": "rotation", "keys": [[0, 80, 0, 0], [1, 80, 0, 0]] } ],
                "events": [ { "time": 0.5, "function": "Cheer", "int": 7 } ] } },
    { "name": "Rest", "clip": { "length": 1 } }
  ],
  "transitions": [
    { "from": "Stand", "to": "Wave", "conditions": [ { "trigger": "WAVE" } ], "duration": 0.5 },
    { "from": "Wave", "to": "Stand", "exitTime": 1, "duration": 0.5 },
    { "from": "Any", "to": "Rest", "conditions": [ { "if": "calm" } ] }
  ]
})";

// Shared by the whole file because the animator creates the recorders from their name in the JSON,
// which leaves a test no instance to ask. The fixture clears it before each test.
std::vector<std::string> journal;

// Stand and Wave name this behaviour, so they leave lines in the journal; Rest names none and
// leaves no line of its own.
struct Recorder : StateMachineBehaviour {
    void OnStateEnter(Animator&, const AnimatorStateInfo& s) override {
        journal.push_back("enter " + std::string(s.name));
    }
    void OnStateExit(Animator&, const AnimatorStateInfo& s) override {
        journal.push_back("exit " + std::string(s.name));
    }
};

// Collects the integer of each "Cheer" event it hears and returns false for any other function,
// which marks the event as not handled. It sits on the same object as the animator.
struct Listener : Component, AnimationEventReceiver {
    std::vector<int> heard;
    bool onAnimationEvent(const AnimationEvent& e) override {
        if (e.function != "Cheer")
            return false;
        heard.push_back(e.intParameter);
        return true;
    }
};

// Gives null and leaves the reason in error when the description is refused. The name "test"
// stands for the source in those messages, and a test below looks for it.
std::shared_ptr<const AnimatorController> parse(const std::string& text, std::string& error) {
    auto controller = AnimatorController::fromJson(nlohmann::json::parse(text), "test", error);
    return controller ? std::make_shared<const AnimatorController>(std::move(*controller)) : nullptr;
}

// Builds the figure anew for each test. Although the engine is declared below the constructor,
// members are initialised before the constructor body runs, so it already exists when the game
// objects are created.
struct AnimatorRun : ::testing::Test {
    AnimatorRun() {
        journal.clear();
        // The controller refers to the behaviour by this name, so it is registered before the
        // controller is read and given to the animator.
        StateMachineBehaviour::add<Recorder>("Recorder");
        std::string error;
        auto controller = parse(kController, error);
        EXPECT_TRUE(controller) << error;
        GameObject& figure = GameObject::Create("Figure");
        // The curves use the path "Arm", found from the animator's object, so the arm has to be a
        // child of the figure with exactly this name.
        arm = &GameObject::Create("Arm", &figure).transform();
        listener = &figure.AddComponent<Listener>();
        animator = &figure.AddComponent<Animator>();
        // This enters the default state at once: the journal holds "enter Stand" before any
        // advance.
        animator->setRuntimeAnimatorController(controller);
    }
    // The curves turn the arm about x alone, so this one angle shows the pose: 0 in Stand, 80 in
    // Wave and values between while blending.
    float armAngle() const { return arm->localEulerAngles().x; }

    Engine engine;
    Transform* arm = nullptr;
    Listener* listener = nullptr;
    Animator* animator = nullptr;
};

} // namespace

TEST_F(AnimatorRun, PlaysATriggeredStateBlendsInAndOutAndReportsNamesAndTags) {
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Stand"));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsTag("Idle"));
    EXPECT_EQ(journal, std::vector<std::string>{"enter Stand"});

    std::vector<std::string> triggers;
    auto watch = animator->triggerSet.subscribe([&](const std::string& t) { triggers.push_back(t); });
    animator->SetTrigger("WAVE");
    // A quarter of a second into a half-second blend gives both states equal weight: halfway from
    // 0 to 80 is 40.
    animator->advance(0.25f);
    // Half way through the blend: the source state still reports, the pose is half way.
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Stand"));
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("Wave"));
    EXPECT_NEAR(armAngle(), 40, 0.5);
    // The total is now 0.55 seconds, just past the 0.5 second blend, so the wave alone sets the
    // pose.
    animator->advance(0.3f);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Wave"));
    EXPECT_FALSE(animator->GetCurrentAnimatorStateInfo(0).IsTag("Idle"));
    EXPECT_NEAR(armAngle(), 80, 0.5);
    // The new state is entered before the old one is left, because both are active during the
    // blend. A behaviour may not count on the previous state being finished when it is entered.
    EXPECT_EQ(journal, (std::vector<std::string>{"enter Stand", "enter Wave", "exit Stand"}));

    // The trigger was used up: the wave ends once, its event heard once, and the stand comes back.
    for (int i = 0; i < 60; ++i)
        animator->advance(1.0f / 30);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Stand"));
    EXPECT_NEAR(armAngle(), 0, 0.5);
    // A wave started twice by a trigger left set would put 7 in the list twice.
    EXPECT_EQ(listener->heard, std::vector<int>{7});
    EXPECT_EQ(journal.back(), "exit Wave");
    EXPECT_EQ(triggers, std::vector<std::string>{"WAVE"});
}

TEST_F(AnimatorRun, BoolConditionsGoFromAnyStateAndASwappedControllerStartsOver) {
    // The transition from "Any" has no duration, so a single step is enough to arrive in Rest,
    // with no blend.
    animator->SetBool("calm", true);
    animator->advance(0.1f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Rest"));
    // Staying true does not re-enter the state it leads to.
    animator->advance(0.1f);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "exit Stand"), 1);

    // Shown again, it starts over from its default state, keeping its parameters but no pending trigger.
    animator->SetTrigger("WAVE");
    // Switching the object off and on again resets the state and the pending trigger, but not the
    // bool.
    animator->gameObject().SetActive(false);
    animator->gameObject().SetActive(true);
    // Cleared before the next step, or the transition from "Any" would lead straight back to Rest
    // and hide whether the trigger had survived.
    animator->SetBool("calm", false);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Stand"));
    animator->advance(0.1f);
    EXPECT_FALSE(animator->IsInTransition(0)) << "the trigger set before it was hidden is gone";
    animator->SetBool("calm", true);
    animator->gameObject().SetActive(false);
    animator->gameObject().SetActive(true);
    EXPECT_TRUE(animator->GetBool("calm"));

    // Setting a controller, even the one already in use, starts over completely: unlike hiding and
    // showing, it also puts the parameters back, so "calm" is false again.
    animator->setRuntimeAnimatorController(animator->runtimeAnimatorController());
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Stand"));
    EXPECT_FALSE(animator->GetBool("calm"));
    // A trigger the controller does not declare changes nothing.
    animator->SetTrigger("NOT_THERE");
    animator->advance(0.1f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Stand"));
}

TEST(AnimatorControllerData, RefusesBrokenDescriptionsSayingWhere) {
    struct Case {
        const char* json;
        const char* problem;
    };
    // Each description is paired with a fragment its message must contain. A transition with
    // neither an exit time nor a condition is refused, since nothing would say when to take it,
    // and key times must not run backwards, as they do here from 1 to 0.
    const Case cases[] = {
        {R"({"states": []})", "\"states\" must list"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})",
         "no state \"B\""},
        {R"({"states": [{"name": "A"}, {"name": "B"}], "transitions": [{"from": "A", "to": "B"}]})",
         "needs a condition"},
        {R"({"states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": [{"trigger": "GO"}]}]})",
         "declared parameter"},
        {R"({"states": [{"name": "A", "clip": {"curves": [{"keys": [[1, 0, 0, 0], [0, 0, 0, 0]]}]}}]})",
         "times in order"},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "two states are named"},
        {R"({"states": [{"name": "A", "speed": "fast"}]})", "speed"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse(c.json, error)) << c.json;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
        // The source name has to be in the message too, as the fragment alone would not tell which
        // controller is broken.
        EXPECT_NE(error.find("test"), std::string::npos) << error;
    }
}

TEST(AnimatorControllerData, TheFigureControllerInContentHasTheFiguresVocabulary) {
    Engine engine;
    ContentCatalogue content(TROMO_CONTENT_DIR);
    // Installs the catalogue as the content service for the length of this test. It is declared
    // after the catalogue, so it is taken down first.
    ScopedServices installed{{.content = &content}};
    content.initialize();
    auto load = content.load<AnimatorController>("FigureController");
    // Loading finishes over later frames, so the engine is ticked until it is done; the limit of
    // ten ticks makes a stuck load fail the test rather than hang it.
    for (int i = 0; i < 10 && !load.isDone(); ++i)
        engine.tick(1.0f / 30);
    ASSERT_TRUE(load.succeeded()) << load.error().describe();
    const AnimatorController& figure = *load.result();
    for (const char* idle : {"Idle", "Idle_L", "Idle_R"}) {
        // A negative index means the state does not exist, so this has to hold before the index is
        // cast and used below.
        ASSERT_GE(figure.stateIndex(idle), 0) << idle;
        EXPECT_EQ(figure.states[static_cast<std::size_t>(figure.stateIndex(idle))].tag, "Idle");
    }
    // Together with the two loops below this makes 67 names: 5 listed here, 6 families of 9, and 8
    // for VERSUS.
    std::vector<std::string> triggers = {"IDLE", "LEGENDARY", "DUO", "DUO_ALLEY_OOP", "TRIO_HUDDLE"};
    for (const char* family : {"BASIC", "RISING_STAR", "ALL_STAR", "ALL_HVL", "MVP", "CHAMPION"})
        for (int n = 1; n <= 9; ++n)
            triggers.push_back(family + std::to_string(n));
    for (int n = 1; n <= 8; ++n)
        triggers.push_back("VERSUS" + std::to_string(n));
    for (const std::string& t : triggers) {
        ASSERT_NE(figure.parameter(t), nullptr) << t;
        EXPECT_EQ(figure.parameter(t)->type, AnimatorParameterType::Trigger) << t;
        // Declaring a trigger is not enough, since some transition must also wait for it. Only the
        // first condition of a transition is looked at, so a trigger listed second would not
        // count.
        const bool reachable =
            std::any_of(figure.transitions.begin(), figure.transitions.end(), [&](auto& tr) {
                return !tr.conditions.empty() && tr.conditions.front().parameter == t;
            });
        EXPECT_TRUE(reachable) << t;
    }
    // The controller is used by reference into the load's result, so the load is released only
    // after the last check.
    load.release();
}
