/*
 * Checks coroutines that run on a component and are advanced by engine ticks: when they take their
 * first step, what they can wait for and what ends them. Tests start a routine on the host, run a
 * number of frames and compare what it recorded with the expected frames or steps. A routine runs
 * to its first wait inside StartRoutine, so the counts include one step before any tick.
 * Deactivating or destroying the host object ends its routines, including children they wait on.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Engine.h"

using namespace tromo::platform;

namespace {

struct Host : Component {};

struct RoutineFixture : ::testing::Test {
    Engine engine;
    // Create is not handed an engine, so the engine member has to be declared, and thus built,
    // before this one.
    GameObject& object = GameObject::Create("Host");
    Host& host = object.AddComponent<Host>();
    void frames(int n) {
        // Each frame lasts 0.1 seconds, which decides how many are needed for a timed wait.
        for (int i = 0; i < n; ++i) engine.tick(0.1f);
    }
};

// Notes the frame before each wait, so n frames after the start there are n + 1 entries, up to
// count. The list is held by reference and must outlive the routine.
Routine countFrames(std::vector<long>& seen, int count) {
    for (int i = 0; i < count; ++i) {
        seen.push_back(Time::frameCount());
        co_await nextFrame();
    }
}

} // namespace

TEST_F(RoutineFixture, RunsToItsFirstWaitAtOnceThenOncePerFrame) {
    std::vector<long> seen;
    host.StartRoutine(countFrames(seen, 3));
    EXPECT_EQ(seen, std::vector<long>{0});
    // Frames 1 and 2 add their entries; the third only lets the loop finish, which is why nothing
    // is left running.
    frames(3);
    EXPECT_EQ(seen, (std::vector<long>{0, 1, 2}));
    EXPECT_EQ(engine.routines().runningCount(), 0u);
}

TEST_F(RoutineFixture, WaitsForSecondsConditionsOperationsAndChildren) {
    std::vector<std::string> log;
    Promise<int> reply;
    bool gate = false;
    // A coroutine lambda reaches its captures through the lambda object, so both are kept in named
    // variables that last until the routine is finished.
    auto child = [&]() -> Routine {
        log.push_back("child");
        co_await nextFrame();
        log.push_back("child done");
    };
    auto parent = [&]() -> Routine {
        // At 0.1 seconds a frame, two frames give only 0.2, so the wait ends in frame 3 with 0.3
        // passed.
        co_await seconds(0.25f);
        log.push_back("after seconds " + std::to_string(Time::frameCount()));
        co_await until([&] { return gate; });
        log.push_back("after gate");
        const Result<int> answer = co_await reply.operation();
        log.push_back("reply " + std::to_string(answer.ok() ? *answer : -1));
        co_await child();
        log.push_back("parent done");
    };
    host.StartRoutine(parent());
    frames(3);
    EXPECT_EQ(log, std::vector<std::string>{"after seconds 3"});
    gate = true;
    frames(1);
    // Settled after the parent has passed the gate in frame 4, so frame 5 picks up the 7 and goes
    // straight on into the child, up to the child's own wait.
    reply.resolve(7);
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"after seconds 3", "after gate", "reply 7", "child"}));
    frames(3);
    EXPECT_EQ(log.back(), "parent done");
}

TEST_F(RoutineFixture, AwaitingAFailedOperationGivesItsError) {
    Promise<int> reply;
    std::optional<Error> seen;
    auto waiting = [&]() -> Routine {
        // A rejected operation still resumes the routine; the error arrives inside the result
        // instead of ending the routine.
        const Result<int> answer = co_await reply.operation();
        if (!answer) seen = answer.error();
    };
    host.StartRoutine(waiting());
    frames(1);
    reply.reject(Error::connection("no route"));
    frames(1);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->kind, Error::Kind::Connection);
    EXPECT_EQ(seen->message, "no route");
}

TEST_F(RoutineFixture, StopsWhenTheHostIsDeactivatedOrDestroyed) {
    std::vector<long> seen;
    host.StartRoutine(countFrames(seen, 100));
    frames(2);
    object.SetActive(false);
    frames(2);
    // One entry at the start and one for each of the first two frames; the two inactive frames add
    // none.
    EXPECT_EQ(seen.size(), 3u);
    object.SetActive(true);
    // Reactivating does not bring the old routine back, so the two further entries come from this
    // new one alone.
    host.StartRoutine(countFrames(seen, 100));
    engine.Destroy(&object);
    frames(3);
    EXPECT_EQ(seen.size(), 5u) << "one step at start, one in the frame of the destruction";
    EXPECT_EQ(engine.routines().runningCount(), 0u);
}

TEST_F(RoutineFixture, EveryRoutineOfTheHostStopsTogether) {
    std::vector<long> first, second, third;
    host.StartRoutine(countFrames(first, 100));
    host.StartRoutine(countFrames(second, 100));
    host.StartRoutine(countFrames(third, 100));
    frames(1);
    object.SetActive(false);
    frames(3);
    // Each list has its entry from the start and one from the single active frame.
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(second.size(), 2u) << "stopping one must not skip the next";
    EXPECT_EQ(third.size(), 2u);
    EXPECT_EQ(engine.routines().runningCount(), 0u);
}

TEST_F(RoutineFixture, AHostStoppedWhileItsRoutineWaitsOnAChildStopsBoth) {
    std::vector<long> seen;
    bool parentResumed = false;
    auto parent = [&]() -> Routine {
        // The child takes its first step as soon as it is awaited, so it adds to the list at the
        // start just like the routine started directly below.
        co_await countFrames(seen, 100);
        parentResumed = true;
    };
    host.StartRoutine(parent());
    host.StartRoutine(countFrames(seen, 100));
    engine.Destroy(&object);
    frames(3);
    EXPECT_FALSE(parentResumed);
    EXPECT_EQ(seen.size(), 4u) << "each of the two at start and in the frame of the destruction";
    // Zero here means the child was ended too, not left running without its parent.
    EXPECT_EQ(engine.routines().runningCount(), 0u);
}

TEST_F(RoutineFixture, EndOfFrameResumesInTheSameFrame) {
    std::vector<long> seen;
    auto routine = [&]() -> Routine {
        co_await nextFrame();
        co_await endOfFrame();
        seen.push_back(Time::frameCount());
    };
    host.StartRoutine(routine());
    // One tick is enough for both waits: the first ends during frame 1 and the second at the end
    // of that same frame, so 1 is recorded.
    frames(1);
    EXPECT_EQ(seen, std::vector<long>{1});
}
