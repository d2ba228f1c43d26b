#pragma once

#include "tests/account/RosterAccountFixture.h"

#include <string>
#include <string_view>
#include <vector>

namespace tromo::testing {

// The app signed in as the stand-in roster API's seeded collector, who holds a tile of every design, a
// "First Mint" mod on the first of them and an "Autograph" mod not yet on any tile.
class CollectorFixture : public RosterAccountFixture {
protected:
    CollectorFixture() : RosterAccountFixture({0, 5}) {}

    static constexpr const char* kCollector = "collector-1";

    // Starts the app on the stand-ins and signs in; the roster has arrived when it returns.
    void signInCollector();
    // The request bodies the app sent to the roster API's endpoint, in order.
    std::vector<std::string> bodiesSentTo(std::string_view endpoint) const;
    // Runs until no waiting or message popup is showing.
    bool settle(float maxSeconds = 5);
};

} // namespace tromo::testing
