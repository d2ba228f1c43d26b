#pragma once

#include "account/AuthenticationManager.h"
#include "platform/engine/Event.h"
#include "services/userpool/LoopbackServer.h"
#include "services/userpool/UserPoolModule.h"
#include "tests/support/TestApp.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tromo::testing {

// The whole app on the headless platform, its user pool the stand-in on a loopback port of this process.
// User-pool requests go to it for real; the roster API's "newuser" is scripted per test.
class AccountFixture : public ::testing::Test {
protected:
    AccountFixture();
    ~AccountFixture() override;

    // Whether the app has been launched before (its intro seen) or is a fresh install that plays it.
    enum class Launch { Again, First };
    // Starts an app on the data folder and runs it to "Login" or "Home".
    void startApp(const std::filesystem::path& dataDir = {}, Launch launch = Launch::Again);
    void stopApp();

    AuthenticationManager& auth() const;
    // Runs frames until the manager has announced `count` statuses since the last clear; false if not.
    bool runUntilStatuses(std::size_t count, float maxSeconds = 10);
    // An account made and confirmed directly on the stand-in; without a public name the home screen asks
    // for one when the account signs in.
    void makeAccount(const std::string& username, const std::string& email, const std::string& password,
                     const std::string& preferredUsername = "");
    // The latest code the stand-in delivered to the address for the purpose.
    std::string codeFor(const std::string& email, const std::string& purpose) const;
    // The shown message popup's title and message, once one is showing; empty when none appears.
    std::pair<std::string, std::string> popupText(float maxSeconds = 3);
    // A protocol request straight to the stand-in, bypassing the app.
    nlohmann::json poolRequest(const std::string& operation, const nlohmann::json& body,
                               int* status = nullptr);

    std::filesystem::path devstackDir;
    // How far the user-pool clocks (the stand-in's and the app's) run ahead of the system clock: a test
    // moves it to stand for a long run, or for a device that slept.
    std::shared_ptr<std::atomic<long long>> secondsAhead = std::make_shared<std::atomic<long long>>(0);
    // While set, the app's user-pool requests end as connection errors, as on a network blip.
    std::shared_ptr<std::atomic<bool>> poolUnreachable = std::make_shared<std::atomic<bool>>(false);
    devstack::UserPoolModule pool;
    std::unique_ptr<devstack::LoopbackServer> server;
    std::unique_ptr<TestApp> app;
    std::vector<AUTHENTICATION_STATUS> statuses;
    // User-pool requests forwarded to the stand-in by the running app.
    std::shared_ptr<std::atomic<int>> poolRequests = std::make_shared<std::atomic<int>>(0);

private:
    platform::Subscription statusSubscription_;
};

} // namespace tromo::testing
