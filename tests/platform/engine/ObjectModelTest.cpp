/*
 * Checks the life of game objects, components and scenes: when hooks run, when destruction takes
 * effect, what handles read afterwards and what searches return. Most tests attach a component
 * that writes each hook into the fixture's journal, advance the engine by single frames and
 * compare the journal with the expected order. Activation takes effect at once, while ordinary
 * destruction and scene unloading wait for the end of the frame, so where the frame calls stand
 * matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"

using namespace tromo::platform;

namespace {

// Records every hook it receives into a shared journal.
class Recorder : public Component {
public:
    explicit Recorder(std::vector<std::string>* journal, std::string tag = "r") : journal_(journal), tag_(std::move(tag)) {}
    int updates = 0;

protected:
    void Awake() override { note("Awake"); }
    void OnEnable() override { note("OnEnable"); }
    void Start() override { note("Start"); }
    // Counted rather than noted, so the journal does not grow with the number of frames a test
    // happens to run.
    void Update() override { ++updates; }
    void OnDisable() override { note("OnDisable"); }
    void OnDestroy() override { note("OnDestroy"); }

private:
    // The tag tells recorders apart in a shared journal, giving entries such as "manager:Awake"
    // and "local:OnDestroy".
    void note(const char* hook) { journal_->push_back(tag_ + ":" + hook); }
    std::vector<std::string>* journal_;
    std::string tag_;
};

struct EngineFixture : ::testing::Test {
    Engine engine;
    std::vector<std::string> journal;
    void frame() { engine.tick(1.0f / 30); }
};

} // namespace

TEST_F(EngineFixture, HooksRunInOrderAcrossALifetime) {
    GameObject& object = GameObject::Create("Thing");
    Recorder& recorder = object.AddComponent<Recorder>(&journal);
    // Both hooks have run by the time AddComponent returns; Start is held back until the first
    // frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
    frame();
    frame();
    EXPECT_EQ(recorder.updates, 2);
    object.SetActive(false);
    frame();
    EXPECT_EQ(recorder.updates, 2) << "an inactive object is not updated";
    // Switching the object back on brings a second OnEnable but no second Start, as the full
    // journal at the end shows.
    object.SetActive(true);
    engine.Destroy(&object);
    EXPECT_EQ(journal.back(), "r:OnEnable") << "destruction waits for the end of the frame";
    frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"r:Awake", "r:OnEnable", "r:Start", "r:OnDisable", "r:OnEnable",
                                                 "r:OnDisable", "r:OnDestroy"}));
}

TEST_F(EngineFixture, ComponentsOnInactiveObjectsWakeWhenActivated) {
    GameObject& parent = GameObject::Create("Parent");
    // The child is never switched off itself. An inactive parent is enough to hold back its
    // component's hooks, and they run as soon as the parent is activated.
    parent.SetActive(false);
    GameObject& child = GameObject::Create("Child", &parent);
    child.AddComponent<Recorder>(&journal);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(child.activeInHierarchy());
    parent.SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
}

TEST_F(EngineFixture, RefsReadNullOnceTheObjectIsGone) {
    GameObject& object = GameObject::Create("Thing");
    Ref<GameObject> ref(&object);
    Ref<Recorder> component(&object.AddComponent<Recorder>(&journal));
    engine.Destroy(&object);
    // Destroy only marks the object, so handles stay valid until the frame below finishes.
    EXPECT_TRUE(ref);
    frame();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(component);
    // A new object may reuse the slot; the old handle must still read null.
    GameObject& other = GameObject::Create("Other");
    EXPECT_FALSE(ref);
    EXPECT_EQ(Ref<GameObject>(&other).get(), &other);
}

TEST_F(EngineFixture, DestroyDuringUpdateOfAnotherComponentIsSafe) {
    struct Killer : Component {
        // A handle rather than a plain pointer: it reads null after the first frame's destruction,
        // so the second frame does not destroy the object again.
        Ref<GameObject> victim;
        void Update() override {
            if (victim) Engine::current().DestroyImmediate(victim.get());
        }
    };
    GameObject& a = GameObject::Create("A");
    GameObject& b = GameObject::Create("B");
    auto& killer = a.AddComponent<Killer>();
    killer.victim = &b;
    auto& recorder = b.AddComponent<Recorder>(&journal);
    (void)recorder;
    // The first frame removes B while components are being updated; the second shows that updating
    // carries on without it.
    frame();
    frame();
    EXPECT_EQ(journal.back(), "r:OnDestroy");
    EXPECT_EQ(engine.Find("B"), nullptr);
}

TEST_F(EngineFixture, SingleLoadReplacesScenesButKeepsPersistentObjects) {
    Scene& first = engine.createScene("First");
    GameObject& manager = GameObject::Create("Manager");
    manager.AddComponent<Recorder>(&journal, "manager");
    // Takes the manager out of reach of the single load below, which destroys what is left in the
    // first scene.
    engine.DontDestroyOnLoad(manager);
    GameObject::Create("Local").AddComponent<Recorder>(&journal, "local");
    EXPECT_EQ(engine.activeScene(), &first);

    Scene& second = engine.openScene("Second", LoadSceneMode::Single);

    // No frame has been run since the load, so these checks show that the old scene's objects are
    // gone when openScene returns.
    EXPECT_EQ(engine.activeScene(), &second);
    EXPECT_NE(engine.Find("Manager"), nullptr);
    EXPECT_EQ(engine.Find("Local"), nullptr);
    EXPECT_EQ(journal.back(), "local:OnDestroy");
}

TEST_F(EngineFixture, AdditiveSceneUnloadsAtTheEndOfTheFrame) {
    Scene& base = engine.createScene("Base");
    Scene& top = engine.createScene("Top");
    // New objects go into the active scene, so this makes Overlay part of Top and lets it be
    // destroyed along with it.
    engine.setActiveScene(top);
    GameObject::Create("Overlay").AddComponent<Recorder>(&journal);
    std::vector<std::string> unloaded;
    // The handle has to be kept in a variable, since dropping a subscription ends it and the name
    // would never be recorded.
    auto subscription = engine.sceneUnloaded.subscribe([&](const std::string& name) { unloaded.push_back(name); });
    engine.unloadScene(top);
    // The active scene falls back to Base at once, although Top itself is only removed by the
    // frame that follows.
    EXPECT_EQ(engine.activeScene(), &base);
    frame();
    EXPECT_EQ(unloaded, std::vector<std::string>{"Top"});
    EXPECT_EQ(engine.getSceneByName("Top"), nullptr);
    EXPECT_EQ(journal.back(), "r:OnDestroy");
}

TEST_F(EngineFixture, QueriesFindComponentsIncludingInactiveOnRequest) {
    GameObject& root = GameObject::Create("Root");
    GameObject& hidden = GameObject::Create("Hidden", &root);
    hidden.AddComponent<Recorder>(&journal);
    hidden.SetActive(false);
    GameObject::Create("Shown", &root).AddComponent<Recorder>(&journal);
    // Inactive objects are left out unless true is passed, so the hidden recorder accounts for the
    // difference between 1 and 2.
    EXPECT_EQ(engine.FindObjectsOfType<Recorder>().size(), 1u);
    EXPECT_EQ(engine.FindObjectsOfType<Recorder>(true).size(), 2u);
    EXPECT_EQ(root.GetComponentsInChildren<Recorder>(true).size(), 2u);
    // Searching from an object does reach inactive children, unlike the engine-wide search below.
    EXPECT_EQ(root.Find("Hidden"), &hidden);
    EXPECT_EQ(engine.Find("Root/Hidden"), nullptr) << "Find sees active objects only";
    EXPECT_EQ(hidden.path(), "Root/Hidden");
}
