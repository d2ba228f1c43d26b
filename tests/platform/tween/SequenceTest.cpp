/*
 * Drives sequences through a real engine at fixed steps and compares the animated floats and
 * callback counts with a timeline worked out by hand. Parts are built as ordinary tweens and
 * handed to a sequence, which from then on decides when they start, pause, complete or die. The
 * tests cover placing parts, completing early, looping, killing, and nesting one sequence in
 * another. Tweens write to local variables through captured references, so those locals are
 * declared before the tweens that use them.
 */
#include "platform/tween/Sequence.h"

#include "platform/tween/TweenManager.h"
#include "tests/platform/tween/TweenFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tromo::platform;
using tromo::platform::testing::TweenFixture;

namespace {

// Both lambdas keep a reference to the caller's float, which must outlive the tween. The linear
// ease makes the expected values simple fractions of the elapsed time.
Tween linearTo(float& value, float end, float duration) {
    return Tween::To([&value] { return value; }, [&value](float v) { value = v; }, end, duration)
        .SetEase(Ease::Linear);
}

// A notice that fades in, stays and fades out again.
Sequence fadeInHoldFadeOut(float& alpha) {
    // The fade-out is built while alpha is still 0, so it only works because a part reads its
    // start value when its turn comes, not when it is appended.
    return Sequence::Create()
        .Append(linearTo(alpha, 1, 0.3f))
        .AppendInterval(1)
        .Append(linearTo(alpha, 0, 0.3f));
}

} // namespace

TEST_F(TweenFixture, FadeInHoldFadeOutReachesEachPhaseOnTimeAndEndsAfterOnePointSixSeconds) {
    float alpha = 0;
    int completions = 0;
    Sequence notice = fadeInHoldFadeOut(alpha).OnComplete([&] { ++completions; });
    EXPECT_FLOAT_EQ(notice.Duration(), 1.6f);
    EXPECT_EQ(TweenManager::activeCount(), 1) << "the parts are driven by the sequence alone";
    std::vector<float> seen;
    for (int frame = 1; frame <= 16; ++frame) {
        EXPECT_EQ(completions, 0) << "before frame " << frame;
        engine.tick(0.1f);
        seen.push_back(alpha);
    }
    // Frame 3 (0.3 s) reaches 1, and the hold lasts through frame 13 (1.3 s). The last three
    // frames then fade by a third each.
    const std::vector<float> expected = {1 / 3.f, 2 / 3.f, 1, 1, 1, 1,       1,       1,
                                         1,       1,       1, 1, 1, 2 / 3.f, 1 / 3.f, 0};
    // An assertion that stops the test here keeps the loop below from indexing past the end of the
    // shorter vector.
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(seen[i], expected[i], 1e-4) << "frame " << i + 1;
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(notice.isActive());
    EXPECT_EQ(TweenManager::activeCount(), 0);
}

TEST_F(TweenFixture, JoinAndInsertPlacePartsAndCallbacksRunOnceEachInTimelineOrder) {
    float x = 0, y = 0, z = 0;
    std::vector<std::string> calls;
    // The resulting timeline: x runs 0 to 1 s, y 0 to 0.5 s and z 0.5 to 1 s. The callbacks sit at
    // 0.2, 1 and 1.5 s. The shorter joined part and the inserted one do not move the end, so
    // "after x" still lands at 1 s.
    Sequence::Create()
        .Append(linearTo(x, 1, 1))
        .Join(linearTo(y, 1, 0.5f))
        .AppendCallback([&] { calls.push_back("after x"); })
        .Insert(0.5f, linearTo(z, 1, 0.5f))
        .InsertCallback(0.2f, [&] { calls.push_back("at 0.2"); })
        .AppendInterval(0.5f)
        .AppendCallback([&] { calls.push_back("end"); });
    frames(5);
    EXPECT_NEAR(x, 0.5f, 1e-5);
    EXPECT_NEAR(y, 1, 1e-5) << "joined: started with x";
    EXPECT_NEAR(z, 0, 1e-5) << "inserted at 0.5 s";
    EXPECT_EQ(calls, std::vector<std::string>{"at 0.2"});
    // This step goes from 0.5 s to exactly 1.5 s and crosses two callbacks at once, so their order
    // must come from the timeline and not from the frames.
    frames(1, 1.0f); // one long step over the rest of the timeline
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_FLOAT_EQ(z, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"at 0.2", "after x", "end"}));
    frames(3);
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(TweenFixture, CompletingARunningSequenceRunsWhatItSkipsOnce) {
    float alpha = 0;
    int completions = 0, partCompletions = 0, marks = 0;
    Sequence notice =
        fadeInHoldFadeOut(alpha).InsertCallback(1.0f, [&] { ++marks; }).OnComplete([&] { ++completions; });
    // Appended after the fade-out, this part covers 1.6 to 1.7 s and gives the finished sequence a
    // final value, 0.5, that differs from both ends of the fade.
    Tween late = linearTo(alpha, 0.5f, 0.1f).OnComplete([&] { ++partCompletions; });
    notice.Append(late);
    // At 0.5 s the sequence is inside the hold, so the mark at 1 s, the fade-out and the late part
    // are all still ahead.
    frames(5);
    EXPECT_FLOAT_EQ(alpha, 1);
    notice.Complete();
    EXPECT_FLOAT_EQ(alpha, 0.5f) << "each skipped part ran in order: the fade-out from 1 to 0, then 0 to 0.5";
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(partCompletions, 1);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(notice.isComplete());
    EXPECT_FALSE(late.isActive());
    frames(20);
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenFixture, LoopedSequencesRewindOrRunBack) {
    float x = 0;
    int marks = 0, completions = 0;
    Sequence restart = Sequence::Create()
                           .Append(linearTo(x, 1, 0.5f))
                           .AppendCallback([&] { ++marks; })
                           .AppendInterval(0.5f)
                           .SetLoops(2)
                           .OnComplete([&] { ++completions; });
    // One loop lasts 1 s, so 1.2 s is 0.2 s into the second: 0.2 / 0.5 = 0.4. The second mark is
    // due only at 1.5 s.
    frames(12);
    EXPECT_NEAR(x, 0.4f, 1e-4) << "the second loop started over from the first start value";
    EXPECT_EQ(marks, 1);
    frames(10);
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_EQ(marks, 2);
    EXPECT_EQ(completions, 1);

    float y = 0;
    std::vector<float> seen;
    Sequence::Create().Append(linearTo(y, 1, 1)).SetLoops(2, LoopType::Yoyo);
    for (int i = 0; i < 4; ++i) {
        engine.tick(0.5f);
        seen.push_back(y);
    }
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1, 0.5f, 0}));
}

TEST_F(TweenFixture, KilledSequenceEndsItsPartsWithoutCompleting) {
    float alpha = 0;
    int completions = 0, kills = 0, partKills = 0;
    Tween fadeIn = linearTo(alpha, 1, 0.3f).OnKill([&] { ++partKills; });
    // The inner callback and OnComplete share one counter, so a single zero later shows that
    // neither ran.
    Sequence notice = Sequence::Create()
                          .Append(fadeIn)
                          .AppendCallback([&] { ++completions; })
                          .OnComplete([&] { ++completions; })
                          .OnKill([&] { ++kills; });
    frames(2);
    notice.Kill();
    frames(5);
    EXPECT_NEAR(alpha, 2 / 3.f, 1e-4);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(partKills, 1);
    EXPECT_FALSE(fadeIn.isActive());
}

TEST_F(TweenFixture, PartsBelongToTheirSequence) {
    float a = 0, b = 0;
    Tween running = linearTo(a, 1, 1);
    frames(1);
    Tween part = linearTo(b, 1, 1);
    // The first tween has already been advanced by a frame, so Append leaves it out and only the
    // second adds its 1 s.
    Sequence sequence = Sequence::Create().Append(running).Append(part);
    EXPECT_FLOAT_EQ(sequence.Duration(), 1) << "a tween that already runs cannot join";
    part.Complete(); // a part completes with its sequence only
    // Pausing the part has no effect either: it still reaches 0.5 after five frames. Only pausing
    // the sequence stops it.
    part.Pause();
    EXPECT_TRUE(part.isActive());
    frames(5);
    EXPECT_NEAR(b, 0.5f, 1e-5);
    EXPECT_TRUE(part.isPlaying());
    sequence.Pause();
    EXPECT_FALSE(part.isPlaying());

    // A sequence inside a sequence plays on the outer timeline.
    float c = 0;
    // The inner sequence lasts 0.4 s and starts at 0.1 s. After 0.4 s on the outer timeline it is
    // at 0.3 s, halfway through its 0.2 s ramp.
    Sequence inner = Sequence::Create().AppendInterval(0.2f).Append(linearTo(c, 1, 0.2f));
    Sequence outer = Sequence::Create().AppendInterval(0.1f).Append(inner);
    EXPECT_FLOAT_EQ(outer.Duration(), 0.5f);
    frames(4);
    EXPECT_NEAR(c, 0.5f, 1e-4);
    outer.Complete();
    EXPECT_FLOAT_EQ(c, 1);
    EXPECT_FALSE(inner.isActive());
}
