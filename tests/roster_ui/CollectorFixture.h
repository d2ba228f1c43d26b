#pragma once

#include "services/rosterapi/RosterApiModule.h"
#include "services/userpool/LoopbackServer.h"
#include "tests/account/AccountFixture.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tromo::testing {

// The app signed in as the stand-in roster API's seeded collector, who holds a tile of every design, a
// "First Mint" mod on the first of them and an "Autograph" mod not yet on any tile.
class CollectorFixture : public AccountFixture {
protected:
    CollectorFixture();
    ~CollectorFixture() override;

    static constexpr const char* kCollector = "collector-1";

    // Starts the app on the stand-ins and signs in; the roster has arrived when it returns.
    void signInCollector();
    // The request bodies the app sent to the roster API's endpoint, in order.
    std::vector<std::string> bodiesSentTo(std::string_view endpoint) const;
    // Runs until no waiting or message popup is showing.
    bool settle(float maxSeconds = 5);

    std::filesystem::path rosterDir;
    devstack::RosterApiModule roster;
    std::unique_ptr<devstack::LoopbackServer> rosterServer;
};

} // namespace tromo::testing
