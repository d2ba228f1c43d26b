/*
 * Feeds the push client registration replies that are malformed and checks that it stays
 * unregistered, stores no id and logs the reason. A stub HTTP client supplies the reply, engine
 * ticks deliver it, and a replaced log sink collects the lines. The second test calls the reply
 * parser directly.
 */
#include "platform/push/PushClient.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/headless/HeadlessDevice.h"
#include "platform/store/MemoryPreferences.h"
#include "tests/platform/clouddb/StubHttpClient.h"

#include <gtest/gtest.h>

using namespace tromo::platform;
using tromo::testing::StubHttpClient;

namespace {

PushOptions options() {
    PushOptions o;
    o.appId = "5eb5a37e-b458-11e3-ac11-000c2940e62c";
    o.endpoint = "http://127.0.0.1:9/push/";
    return o;
}

} // namespace

// A registration reply the service should never send, of the right shape but the wrong kinds, leaves
// the device unregistered with a log line; it used to end the app.
TEST(PushClient, ARegistrationReplyOfTheWrongKindsRegistersNothing) {
    const std::pair<const char*, const char*> replies[] = {
        {"id a number", R"({"success":true,"id":5})"},
        {"success as text", R"({"success":"yes","id":"a1b2"})"},
        {"not an object", R"(["success"])"},
        {"not JSON", "<html></html>"},
    };
    for (const auto& [name, text] : replies) {
        // The stub's handler refers to this string, so it is declared ahead of the client and
        // outlives it.
        const std::string body = text;
        Engine engine;
        std::vector<std::string> log;
        const auto previous = Log::setSink([&](LogLevel, std::string_view line) { log.emplace_back(line); });
        StubHttpClient http([&](const HttpRequest&) { return StubHttpClient::ok(body); });
        HeadlessDevice device;
        MemoryPreferences preferences;
        {
            // The inner scope ends the push client while the HTTP client, device and preferences
            // it points to still exist, and while its log lines are still being collected.
            PushClient push(&http, &device, &preferences);
            ASSERT_TRUE(push.initialize(options())) << name;
            // Four ticks leave time for the reply to arrive and be handled; the single request
            // counted below shows that a bad reply is not retried within them.
            for (int i = 0; i < 4; ++i)
                engine.tick(0.1f);
            EXPECT_EQ(http.requests.size(), 1u) << name;
            EXPECT_TRUE(push.deviceId().empty()) << name;
            EXPECT_EQ(push.completedRequests(), 0) << name;
            EXPECT_FALSE(preferences.hasKey(PushClient::kDeviceIdKey)) << name;
        }
        Log::setSink(previous);
        // Other log lines may come before or after, but this exact one has to be among them.
        EXPECT_NE(std::find(log.begin(), log.end(),
                            "push: the device was not registered: the reply has no usable id"),
                  log.end())
            << name;
    }
}

TEST(PushClient, ReadsTheMembersOfAReplyByKind) {
    const auto good = PushReply::parse(R"({"success":true,"id":"a1b2"})");
    ASSERT_TRUE(good.ok());
    EXPECT_TRUE(good.value().success);
    EXPECT_EQ(good.value().id, "a1b2");
    // A wrong kind is an error naming the member, not a reply with an empty id.
    const auto wrong = PushReply::parse(R"({"success":true,"id":5})");
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.error().kind, Error::Kind::BadData);
    EXPECT_EQ(wrong.error().message, "the push reply: \"id\" must be text");
}
