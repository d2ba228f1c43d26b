/*
 * Covers the life of a single tween, from creation through delay, loops and pauses to its end by
 * completion, kill or the death of its linked object. A tween reads its start value through the
 * getter on its first run after any delay, then writes blended values through the setter as the
 * engine ticks. The tests count setter calls and callbacks as well as checking values, because a
 * finished tween must neither write nor notify again. Handles are shared references to one tween,
 * so ending it through one shows in the others.
 */
#include "platform/tween/Tween.h"

#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"
#include "tests/platform/tween/TweenFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace tromo::platform;
using tromo::platform::testing::TweenFixture;

namespace {

// Sets no ease, so the result follows the default in force at creation unless the caller chains
// SetEase. The float is captured by reference and must outlive the tween.
Tween tweenOf(float& value, float end, float duration) {
    return Tween::To([&value] { return value; }, [&value](float v) { value = v; }, end, duration);
}

} // namespace

TEST_F(TweenFixture, LinearTweenProgressesWithTheFrameClockFromTheValueAtItsFirstRun) {
    float value = 0;
    int completions = 0;
    Tween tween = tweenOf(value, 10, 1).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    value = 2; // changed before the tween first runs: that is where it starts
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i) {
        engine.tick(0.25f);
        seen.push_back(value);
    }
    // From 2 to 10 is a span of 8, so each quarter second adds 2. Starting from the 0 at creation
    // would have given 2.5 first.
    EXPECT_EQ(seen, (std::vector<float>{4, 6, 8, 10}));
    EXPECT_TRUE(tween.isComplete());
    EXPECT_FALSE(tween.isActive());
    EXPECT_EQ(completions, 1);
    frames(2);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(TweenManager::activeCount(), 0);
}

TEST_F(TweenFixture, EveryValueTypeBlends) {
    Vector2 v2{};
    Color color = Color::black();
    Quaternion q = Quaternion::identity();
    Tween::To([&] { return v2; }, [&](Vector2 v) { v2 = v; }, Vector2{4, -2}, 1).SetEase(Ease::Linear);
    Tween::To([&] { return color; }, [&](Color c) { color = c; }, Color::white(), 1).SetEase(Ease::Linear);
    Tween::To([&] { return q; }, [&](Quaternion r) { q = r; }, Quaternion::Euler(0, 90, 0), 1)
        .SetEase(Ease::Linear);
    frames(5);
    EXPECT_NEAR(v2.x, 2, 1e-5);
    EXPECT_NEAR(v2.y, -1, 1e-5);
    EXPECT_NEAR(color.r, 0.5f, 1e-5);
    EXPECT_NEAR(color.a, 1, 1e-5);
    // Measuring the angle from both ends pins the rotation to the middle of the 90 degree arc. One
    // angle alone would also fit a turn about another axis.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), q), 45, 0.01);
    EXPECT_NEAR(Quaternion::Angle(q, Quaternion::Euler(0, 90, 0)), 45, 0.01);
}

TEST_F(TweenFixture, NewTweensUseTheConfigurableDefaultEase) {
    float a = 0, b = 0;
    tweenOf(a, 1, 1);
    // The default is global, so it is put back at once to keep later tests unaffected. Restoring
    // it before the first frame also shows that a tween takes its ease when it is created: b stays
    // linear.
    const Ease saved = TweenDefaults::ease;
    TweenDefaults::ease = Ease::Linear;
    tweenOf(b, 1, 1);
    TweenDefaults::ease = saved;
    frames(5);
    EXPECT_NEAR(a, 0.75f, 1e-5) << "OutQuad halfway";
    EXPECT_NEAR(b, 0.5f, 1e-5);
}

TEST_F(TweenFixture, DelayPassesBeforeTheStartValueIsRead) {
    float value = 0;
    int sets = 0;
    Tween tween = Tween::To([&] { return value; }, [&](float v) { value = v, ++sets; }, 10, 1)
                      .SetEase(Ease::Linear)
                      .SetDelay(0.5f);
    frames(4);
    EXPECT_EQ(sets, 0);
    value = 5; // the start value is taken when the delay is over
    // The fifth frame uses up exactly the 0.5 s delay, so the tween runs with no time elapsed and
    // writes back the start value it just read, 5.
    frames(1);
    EXPECT_FLOAT_EQ(value, 5);
    frames(5);
    // Halfway from 5 to 10 is 7.5. Elapsed and Duration both leave the delay out.
    EXPECT_NEAR(value, 7.5f, 1e-5);
    EXPECT_NEAR(tween.Elapsed(), 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(tween.Duration(), 1);
    frames(5);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_TRUE(tween.isComplete());
}

TEST_F(TweenFixture, LoopsRestartRunBackOrCarryOnAndCompleteOnceAtTheEnd) {
    struct Case {
        LoopType type;
        std::vector<float> expected;
    };
    // Ticks 2 and 4 land exactly on a loop boundary. Restart already shows the start of the next
    // loop there, 0, and only the last boundary shows the end value. Incremental adds the full
    // range per loop, ending at 3.
    const Case cases[] = {
        {LoopType::Restart, {0.5f, 0, 0.5f, 0, 0.5f, 1}},
        {LoopType::Yoyo, {0.5f, 1, 0.5f, 0, 0.5f, 1}},
        {LoopType::Incremental, {0.5f, 1, 1.5f, 2, 2.5f, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        float value = 0;
        int completions = 0;
        Tween tween =
            tweenOf(value, 1, 1).SetEase(Ease::Linear).SetLoops(3, c.type).OnComplete([&] { ++completions; });
        // The duration counts the loops: three of 1 s each.
        EXPECT_FLOAT_EQ(tween.Duration(), 3);
        std::vector<float> seen;
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(completions, 0);
            engine.tick(0.5f);
            seen.push_back(value);
        }
        EXPECT_EQ(seen, c.expected);
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(tween.isActive());
    }

    // Ten seconds are fifty loops of 0.2 s, and the tween is still active. Endless loops report an
    // infinite duration, so code that computes with Duration must allow for that.
    float forever = 0;
    Tween endless = tweenOf(forever, 1, 0.2f).SetLoops(-1, LoopType::Yoyo);
    frames(100);
    EXPECT_TRUE(endless.isActive());
    EXPECT_TRUE(std::isinf(endless.Duration()));
}

TEST_F(TweenFixture, CompleteJumpsToTheFinalStateAndCallsOnCompleteOnce) {
    struct Case {
        int loops;
        LoopType type;
        float expected;
    };
    // The final value depends on the loop count, not on where the tween was stopped. Yoyo ends at
    // the start after an even number of loops and at the end after an odd one, and Incremental
    // gives 3 * 10 = 30.
    const Case cases[] = {{1, LoopType::Restart, 10},
                          {2, LoopType::Yoyo, 0},
                          {3, LoopType::Incremental, 30},
                          {3, LoopType::Yoyo, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loops);
        float value = 0;
        int completions = 0, kills = 0, sets = 0;
        Tween tween = Tween::To([&] { return value; }, [&](float v) { value = v, ++sets; }, 10, 1)
                          .SetLoops(c.loops, c.type)
                          .OnComplete([&] { ++completions; })
                          .OnKill([&] { ++kills; });
        frames(3);
        tween.Complete();
        EXPECT_FLOAT_EQ(value, c.expected);
        EXPECT_EQ(completions, 1);
        // Completing a tween also ends it, so OnKill runs once here too, although nobody called
        // Kill.
        EXPECT_EQ(kills, 1);
        EXPECT_TRUE(tween.isComplete());
        EXPECT_FALSE(tween.isActive());
        // The second Complete and the extra frames must leave this count alone, which shows that a
        // finished handle no longer reaches the setter.
        const int setsAtEnd = sets;
        tween.Complete();
        frames(3);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(sets, setsAtEnd);
    }
}

TEST_F(TweenFixture, KillStopsWhereItIsWithoutCompleting) {
    float value = 0;
    int completions = 0, kills = 0;
    Tween tween = tweenOf(value, 1, 1).SetEase(Ease::Linear).OnComplete([&] { ++completions; }).OnKill([&] {
        ++kills;
    });
    Tween copy = tween;
    frames(3);
    copy.Kill();
    frames(3);
    EXPECT_NEAR(value, 0.3f, 1e-5);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(tween.isActive()) << "copies share one tween";
    EXPECT_FALSE(tween.isComplete());

    float other = 0;
    Tween completed = tweenOf(other, 1, 1).OnComplete([&] { ++completions; });
    // No frame has passed yet, so this also covers a tween completed before its first run: it
    // still reads its start, writes the end value and calls OnComplete.
    completed.Kill(true);
    EXPECT_FLOAT_EQ(other, 1);
    EXPECT_EQ(completions, 1);

    // A default-constructed handle refers to no tween. The setters still return something to chain
    // on, and the calls do nothing, so callers need no check first.
    Tween null;
    null.SetEase(Ease::InSine).SetLoops(2).Complete();
    null.Kill();
    EXPECT_FALSE(null.isActive());
    EXPECT_EQ(null.Duration(), 0);
}

TEST_F(TweenFixture, TweenEndedFromInsideItsOwnUpdate) {
    float value = 0;
    int updates = 0, completions = 0, sets = 0;
    // The handle is declared first so that the callback can capture it by reference. It is
    // assigned before the first tick, so the callback never sees it empty.
    Tween killed;
    killed = Tween::To([&] { return value; }, [&](float v) { value = v, ++sets; }, 1, 1)
                 .OnUpdate([&] {
                     if (++updates == 2)
                         killed.Kill();
                 })
                 .OnComplete([&] { ++completions; });
    frames(5);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(sets, 2);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(TweenManager::activeCount(), 0);

    // Completing from inside the update takes effect once that update is over.
    float other = 0;
    Tween completing;
    // The tween would need 1 s to finish, but its first update asks for completion, so a single
    // frame brings it to the end value with one OnComplete call.
    completing =
        tweenOf(other, 1, 1).OnUpdate([&] { completing.Complete(); }).OnComplete([&] { ++completions; });
    frames(1);
    EXPECT_FLOAT_EQ(other, 1);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(completing.isActive());
}

TEST_F(TweenFixture, LinkedObjectDestroyedMidTweenIsNotTouchedAgain) {
    GameObject& object = GameObject::Create("Mover");
    float value = 0;
    int sets = 0, callbacks = 0;
    Tween tween = Tween::To([&] { return value; }, [&](float v) { value = v, ++sets; }, 1, 1)
                      .SetLink(&object)
                      .OnUpdate([&] { ++callbacks; })
                      .OnComplete([&] { ++callbacks; })
                      .OnKill([&] { ++callbacks; });
    Tween shortcut = DOLocalMoveX(object.transform(), 5, 1);
    frames(2);
    engine.Destroy(&object);
    frames(1); // destruction happens at the end of this frame, after the tweens phase
    // The counts are taken after the frame in which the object dies, because the tween still runs
    // normally during that frame. From here on they must not move, and OnKill counts as a callback
    // too.
    const int setsBefore = sets, callbacksBefore = callbacks;
    frames(3);
    EXPECT_EQ(sets, setsBefore);
    EXPECT_EQ(callbacks, callbacksBefore) << "an object's death ends its tweens quietly";
    EXPECT_FALSE(tween.isActive());
    EXPECT_FALSE(shortcut.isActive());
    EXPECT_EQ(TweenManager::activeCount(), 0);
    shortcut.Complete(); // must not reach the dead transform
}

TEST_F(TweenFixture, PausedTweensWaitAndUnscaledOnesIgnoreTheTimeScale) {
    float scaled = 0, unscaled = 0;
    Tween a = tweenOf(scaled, 1, 1).SetEase(Ease::Linear);
    Tween b = tweenOf(unscaled, 1, 1).SetEase(Ease::Linear).SetUpdate(UpdateMode::Unscaled);
    a.Pause();
    frames(2);
    EXPECT_EQ(scaled, 0);
    EXPECT_FALSE(a.isPlaying());
    a.Play();
    // A scale of 0 freezes the scaled tween although it is playing again. The unscaled one gains
    // 0.2 s in the paused stretch and 0.2 s here, giving 0.4.
    engine.clock().timeScale = 0;
    frames(2);
    EXPECT_EQ(scaled, 0);
    EXPECT_NEAR(unscaled, 0.4f, 1e-5);
    engine.clock().timeScale = 1;
    frames(1);
    EXPECT_NEAR(scaled, 0.1f, 1e-5);
    EXPECT_TRUE(a.isPlaying());
}

TEST_F(TweenFixture, TransformShortcutsReachTheirTargets) {
    GameObject& parent = GameObject::Create("Parent");
    // The offset parent tells world space from local space: a world x of 10 is a local x of 0. A
    // move that wrote local coordinates would leave 10.
    parent.transform().localPosition = {10, 0, 0};
    GameObject& child = GameObject::Create("Child", &parent);
    Transform& t = child.transform();
    DOMove(t, {10, 5, 0}, 0.5f);
    DOLocalRotate(t, {0, 0, -45}, 0.5f);
    // OutBack goes beyond 2 on the way, yet the last frame must land on the end value, so the
    // scale is compared exactly.
    DOScale(t, 2, 0.5f).SetEase(Ease::OutBack);
    frames(5);
    EXPECT_NEAR(t.localPosition.y, 5, 1e-4);
    EXPECT_NEAR(t.localPosition.x, 0, 1e-4) << "moved in world space";
    EXPECT_NEAR(Quaternion::Angle(t.localRotation, Quaternion::Euler(0, 0, -45)), 0, 0.05);
    EXPECT_EQ(t.localScale, (Vector3{2, 2, 2}));

    // Single-axis shortcuts run side by side on one vector, so each must leave the other axis as
    // it is. The final x of 3 and y of -3 depend on that.
    DOLocalMoveX(t, 3, 1);
    DOLocalMoveY(t, -3, 1);
    DOScaleX(t, 0, 1);
    DOLocalRotateQuaternion(t, Quaternion::identity(), 1);
    DORotate(parent.transform(), {0, 90, 0}, 1);
    EXPECT_EQ(DOKill(t, true), 4) << "the parent's tween belongs to another transform";
    EXPECT_FLOAT_EQ(t.localPosition.x, 3);
    EXPECT_FLOAT_EQ(t.localPosition.y, -3);
    EXPECT_FLOAT_EQ(t.localScale.x, 0);
    EXPECT_EQ(TweenManager::activeCount(), 1);
}
