/*
 * Checks two building blocks for asynchronous code: events, whose listeners live only as long as
 * their subscription handles, and operations, which settle once through a promise and then tell
 * their continuations. The event tests change the listener list between and during raises. The
 * operation tests cover success, failure and an operation with nothing behind it.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/engine/Event.h"
#include "platform/engine/Operation.h"

using namespace tromo::platform;

TEST(EventTest, SubscriptionsEndWhenDropped) {
    Event<int> event;
    int sum = 0;
    {
        Subscription a = event.subscribe([&](int v) { sum += v; });
        event.invoke(2);
    }
    event.invoke(5);
    EXPECT_EQ(sum, 2);
    EXPECT_EQ(event.listenerCount(), 0u);
}

TEST(EventTest, ListenersMayUnsubscribeOthersAndSubscribeDuringARaise) {
    Event<> event;
    int firstCalls = 0, secondCalls = 0, lateCalls = 0;
    // Declared ahead of the first listener, which captures both by reference and changes them from
    // inside the raise.
    Subscription second, late;
    Subscription first = event.subscribe([&] {
        ++firstCalls;
        second.reset();
        late = event.subscribe([&] { ++lateCalls; });
    });
    second = event.subscribe([&] { ++secondCalls; });
    event.invoke();
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0) << "removed during the raise, so not called";
    EXPECT_EQ(lateCalls, 0) << "added during the raise, so called from the next one";
}

TEST(OperationTest, ContinuationsRunOnceOnCompletionAndAtOnceWhenAlreadyDone) {
    Promise<std::string> promise;
    int calls = 0;
    std::optional<std::string> seen;
    promise.operation().then([&](const Operation<std::string>& op) {
        ++calls;
        seen = op.value();
    });
    EXPECT_EQ(calls, 0);
    promise.resolve("ok");
    // The promise is already settled, so this changes nothing: the continuation is not run again
    // and the value stays "ok".
    promise.reject(Error::client("too late"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, "ok");
    bool immediate = false;
    promise.operation().then([&](auto&) { immediate = true; });
    EXPECT_TRUE(immediate);
}

TEST(OperationTest, FailureCarriesItsError) {
    auto op = Operation<int>::failed(Error::notFound("no route"));
    EXPECT_TRUE(op.isDone());
    EXPECT_TRUE(op.failed());
    EXPECT_EQ(op.error().kind, Error::Kind::NotFound);
    EXPECT_EQ(op.error().message, "no route");
    EXPECT_EQ(op.valueOrNull(), nullptr);
    EXPECT_FALSE(op.result().ok());
    // A default-constructed operation has no promise to settle it, so it never counts as done, yet
    // reading its result still gives a failure.
    EXPECT_FALSE(Operation<int>().isDone());
    EXPECT_FALSE(Operation<int>().result().ok()) << "an invalid operation reads as a failure";
}
