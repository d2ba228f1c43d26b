/*
 * Checks how a pairing document is read and how it then answers two questions: whether a player
 * belongs to it and whether it is open now. The documents are made in memory from plain JSON, and
 * dates are added afterwards as timestamps.
 */
#include "versus/VersusInfo.h"

#include <chrono>
#include <gtest/gtest.h>

using namespace tromo;
using namespace tromo::platform;

namespace {

CloudDocument document(nlohmann::json fields) {
    CloudDocument d;
    d.id = "pairing";
    // The fields must form a JSON object, since the result of asMap is used as a map directly.
    d.fields = *CloudValue::fromPlainJson(fields).asMap();
    return d;
}

PlayerConfig named(std::string name) {
    PlayerConfig config;
    config.NAME = std::move(name);
    return config;
}

TEST(VersusInfo, AMissingPlayerListPassesNobodyAndMissingDatesAreAlwaysValid) {
    VersusInfo info;
    info.init(document({{"trigger", "VERSUS3"}}));
    EXPECT_EQ(info.Id, "pairing");
    EXPECT_EQ(info.trigger, "VERSUS3");
    EXPECT_FALSE(info.check(named("Zion Hart")));
    EXPECT_TRUE(info.isAvailable());

    // The flag alone closes the pairing; no date is involved.
    info.init(document({{"disabled", true}}));
    EXPECT_FALSE(info.isAvailable());
}

TEST(VersusInfo, PlayersAnswerToTheirNamesLooselyAndDatesBoundTheValidity) {
    const auto now =
        std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    // The dates lie an hour or more from one clock reading, so the test's own running time cannot
    // tip a result.
    VersusInfo info;
    CloudDocument d = document({{"players", {"zion hart", 7}}});
    d.fields.set("start", CloudValue::timestamp(now + std::chrono::hours(1)));
    info.init(d);
    EXPECT_EQ(info.trigger, "VERSUS") << "the default trigger";
    EXPECT_TRUE(info.check(named("Zion Hart")));
    EXPECT_FALSE(info.check(named("Amari Wells")));
    EXPECT_EQ(info.players[1], "7") << "elements are taken as text";
    EXPECT_FALSE(info.isAvailable()) << "not yet started";

    d.fields.set("start", CloudValue::timestamp(now - std::chrono::hours(2)));
    d.fields.set("end", CloudValue::timestamp(now - std::chrono::hours(1)));
    // A fresh object keeps values of the previous init out of the next answer.
    info = VersusInfo{};
    info.init(d);
    EXPECT_FALSE(info.isAvailable()) << "already over";
    d.fields.set("end", CloudValue::timestamp(now + std::chrono::hours(1)));
    info = VersusInfo{};
    info.init(d);
    EXPECT_TRUE(info.isAvailable());
}

} // namespace
