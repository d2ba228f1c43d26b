/*
 * Tests how tweens are tied to the engine that drives them: which ones run, in what order, and how
 * they end in bulk. A tween is registered when it is created and advanced by engine ticks, so the
 * handle may be dropped without stopping it. The active count is the main probe, since it shows
 * tweens leaving the manager even when no callback runs.
 */
#include "platform/tween/TweenManager.h"

#include "platform/engine/Engine.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/TransformTweens.h"
#include "tests/platform/tween/TweenFixture.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace tromo::platform;
using tromo::platform::testing::TweenFixture;

namespace {

Tween linearTo(float& value, float end, float duration) {
    return Tween::To([&value] { return value; }, [&value](float v) { value = v; }, end, duration)
        .SetEase(Ease::Linear);
}

} // namespace

TEST(TweenManagerTest, EachEngineGetsAFreshManagerAndOldHandlesGoInert) {
    float value = 0;
    int sets = 0, callbacks = 0;
    Tween stale;
    {
        // The optional lets the engine be destroyed at the end of this block while the handle
        // declared outside lives on. The tween loops forever, so only the engine's end can stop
        // it.
        std::optional<Engine> first(std::in_place);
        stale = Tween::To([&] { return value; }, [&](float v) { value = v, ++sets; }, 1, 1)
                    .SetLoops(-1)
                    .OnComplete([&] { ++callbacks; })
                    .OnKill([&] { ++callbacks; });
        first->tick(0.1f);
        EXPECT_EQ(TweenManager::activeCount(), 1);
    }
    EXPECT_FALSE(stale.isActive());
    EXPECT_EQ(TweenManager::activeCount(), 0);
    stale.Complete();
    stale.Kill();
    EXPECT_EQ(sets, 1);
    EXPECT_EQ(callbacks, 0) << "nothing runs for tweens of an engine that is gone";

    EXPECT_FALSE(Tween::To([&] { return value; }, [&](float v) { value = v; }, 1, 1).isActive())
        << "no engine, no tween";

    Engine second;
    float other = 0;
    Tween fresh = linearTo(other, 1, 1);
    EXPECT_EQ(TweenManager::activeCount(), 1);
    second.tick(0.5f);
    EXPECT_NEAR(other, 0.5f, 1e-5);
    EXPECT_EQ(sets, 1);
}

TEST_F(TweenFixture, TweensRunInCreationOrderAndThoseMadeDuringTheUpdateStartNextFrame) {
    float shared = 0;
    linearTo(shared, 10, 1);
    linearTo(shared, -10, 1); // made later, so it writes last
    float late = 0;
    Tween spawned;
    // This tween changes nothing itself and exists for its OnUpdate. The isActive check keeps it
    // from spawning again on the second frame, which would replace the handle and restart the
    // measured tween.
    Tween spawner = Tween::To([] { return 0.0f; }, [](float) {}, 1, 1).OnUpdate([&] {
        if (!spawned.isActive())
            spawned = linearTo(late, 1, 1);
    });
    frames(1);
    // The first wrote 1; the second then read that as its start: 1 + (-10 - 1) * 0.1.
    EXPECT_NEAR(shared, -0.1f, 1e-5);
    EXPECT_EQ(late, 0) << "made during the update: not advanced yet";
    EXPECT_TRUE(spawned.isActive());
    frames(1);
    EXPECT_NEAR(late, 0.1f, 1e-5) << "a whole frame's step on its first update";
}

TEST_F(TweenFixture, KillAllAndKillByTarget) {
    GameObject& object = GameObject::Create("Target");
    GameObject& bystander = GameObject::Create("Bystander");
    float a = 0, b = 0, c = 0;
    int completions = 0;
    // The object is reached in three ways: a link to its transform, a transform shortcut, and a
    // sequence linked to the object itself. The bystander's tween must survive.
    linearTo(a, 1, 1).SetLink(&object.transform()).OnComplete([&] { ++completions; });
    DOScale(object.transform(), 3, 1);
    linearTo(b, 1, 1).SetLink(&bystander);
    Sequence::Create().Append(linearTo(c, 1, 1)).SetLink(&object);
    frames(1);
    EXPECT_EQ(TweenManager::activeCount(), 4);
    EXPECT_EQ(TweenManager::Kill(object, true), 3) << "the object's own tweens and its components'";
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_FLOAT_EQ(c, 1);
    EXPECT_EQ(object.transform().localScale, (Vector3{3, 3, 3}));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(TweenManager::activeCount(), 1);

    linearTo(c, 0, 1);
    // The two are the bystander's tween and the one just made. Without the complete flag they stop
    // where they are: b stays at the 0.1 of its single frame, and c never leaves 1.
    EXPECT_EQ(TweenManager::KillAll(), 2);
    frames(2);
    EXPECT_NEAR(b, 0.1f, 1e-5);
    EXPECT_FLOAT_EQ(c, 1);
    EXPECT_EQ(TweenManager::activeCount(), 0);
}
