#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "data/PlayerPrefConstants.h"
#include "platform/store/Preferences.h"
#include "tests/support/TestApp.h"

namespace tromo::testing {

// An app past start-up (the intro seen before), showing "Login".
struct ShellFixture : ::testing::Test {
    ShellFixture() {
        TestApp::Options options;
        options.launch = false;
        app = std::make_unique<TestApp>(options);
        app->preferences().setInt(PlayerPrefConstants::IS_FRESH_INSTALL, 1);
        app->host().launch();
        EXPECT_TRUE(app->runUntilScene("Login"));
    }
    std::unique_ptr<TestApp> app;
};

} // namespace tromo::testing
