#pragma once

#include "platform/clouddb/FakeCloudDatabase.h"
#include "platform/engine/Event.h"
#include "services/rosterapi/RosterApiModule.h"
#include "services/userpool/LoopbackServer.h"
#include "tests/account/AccountFixture.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tromo {
class SettingsPopup;
}
namespace tromo::platform {
class Button;
}

namespace tromo::testing {

// The app against the stand-in user pool and roster API of this process, its cloud database an in-memory
// fake, with one account made on the stand-in.
class SettingsFixture : public AccountFixture {
protected:
    static constexpr const char* kEmail = "settings@example.org";
    static constexpr const char* kPassword = "Passw0rd!";

    SettingsFixture();
    ~SettingsFixture() override;

    // Starts the app signed out, its roster API requests going to the stand-in.
    void start();
    void signIn();
    // Opens the settings popup and runs until it has shown.
    SettingsPopup& openSettings();
    // Whether the popup's element is there and active; fails the test when it is missing.
    static bool shown(const platform::Ref<platform::Button>& button);

    std::filesystem::path rosterDir;
    devstack::RosterApiModule roster;
    std::unique_ptr<devstack::LoopbackServer> rosterServer;
    platform::FakeCloudDatabase* database = nullptr;
    platform::Subscription installedCloud;
    // While set, roster API requests end as connection errors.
    std::shared_ptr<std::atomic<bool>> rosterUnreachable = std::make_shared<std::atomic<bool>>(false);
    // The time-out of every bug report the app sent.
    std::shared_ptr<std::vector<double>> reportTimeouts = std::make_shared<std::vector<double>>();
};

} // namespace tromo::testing
