/*
 * Checks how the scripted HTTP client picks its replies and when it delivers them. A test
 * registers replies, sends requests and then ticks the engine, and only after that tick does it
 * read the returned handles. Bodies reach a request whole in the reply or in pieces through its
 * receiver.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/net/ScriptedHttpClient.h"

using namespace tromo::platform;

TEST(ScriptedHttpClient, RepliesInALaterFrameOnceRepliesFirstAndTheUnscriptedGetNoAnswer) {
    Engine engine;
    ScriptedHttpClient http;
    http.reply("GET", "http://h/item/*", ScriptedHttpClient::ok("standing"));
    // Registered after the wildcard but used first, and for one matching request: the first GET
    // gets 503, the second falls back to "standing".
    http.replyOnce("GET", "http://h/item/1", ScriptedHttpClient::withStatus(503));

    auto first = http.send({"GET", "http://h/item/1"});
    auto second = http.send({"GET", "http://h/item/1"});
    auto other = http.send({"POST", "http://h/item/1"});
    EXPECT_FALSE(first.isDone()) << "never answered inside send";
    engine.tick(0.1f);
    ASSERT_TRUE(first.isDone() && second.isDone() && other.isDone());
    EXPECT_EQ(first.value().outcome, HttpOutcome::Other);
    EXPECT_EQ(first.value().status, 503);
    EXPECT_EQ(second.value().body, "standing");
    EXPECT_EQ(other.value().outcome, HttpOutcome::ConnectionError);
    // The unanswered POST is recorded as well.
    EXPECT_EQ(http.requests().size(), 3u);
}

TEST(ScriptedHttpClient, StreamsBodiesToTheReceiverInPiecesAndStopsWhenItRefuses) {
    Engine engine;
    ScriptedHttpClient http;
    http.bodyChunkBytes = 4;
    http.reply("GET", "http://h/file", ScriptedHttpClient::ok("0123456789"));
    std::string received;
    int pieces = 0;
    HttpRequest whole{"GET", "http://h/file"};
    whole.onBody = [&](std::string_view chunk) {
        received += chunk;
        ++pieces;
        return true;
    };
    HttpRequest refused{"GET", "http://h/file"};
    refused.onBody = [](std::string_view) { return false; };
    auto a = http.send(whole);
    auto b = http.send(refused);
    engine.tick(0.1f);
    EXPECT_EQ(received, "0123456789");
    // Ten bytes in chunks of four arrive as 4, 4 and 2.
    EXPECT_EQ(pieces, 3);
    EXPECT_TRUE(a.value().body.empty()) << "a streamed body is not kept in the reply";
    EXPECT_EQ(b.value().outcome, HttpOutcome::Other);
}
