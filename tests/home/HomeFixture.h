#pragma once

#include "account/AuthenticationManager.h"
#include "app/MessagePopup.h"
#include "app/SceneMgr.h"
#include "data/Endpoints.h"
#include "data/PlayerPrefConstants.h"
#include "home/HomeManager.h"
#include "platform/net/ScriptedHttpClient.h"
#include "platform/store/SecureStore.h"
#include "platform/ui/Text.h"
#include "roster_api/RosterManager.h"
#include "tests/cloud/CloudTestSupport.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace tromo::testing {

// The app past start-up with scripted HTTP and a fake cloud database, ready to enter "Home". The popups of
// the folders built above the home screen are counted instead of opened.
class HomeFixture : public ::testing::Test {
protected:
    explicit HomeFixture(TestApp::Options options = {}) : cloud(options) {
        const auto count = [this](const char* name) { return [this, name] { ++opened[name]; }; };
        HomeManager::screens = {count("gameMode"), count("settings")};
    }
    ~HomeFixture() override { HomeManager::screens = {}; }

    void launch() { cloud.launch(); }
    TestApp& app() const { return *cloud.app; }
    HomeManager& home() const { return *app().find<HomeManager>(); }

    // Stores an account (with the public name given) as a sign-in does and announces AUTHENTICATED, on
    // which the login screen opens "Home"; the roster request answers with the tiles given, and the test
    // goes on once that roster is current.
    void signIn(const std::string& tilesJson = "[]", std::optional<std::string> preferredName = "Ace") {
        AuthenticationManager::Instance->PreferredUsername = std::move(preferredName);
        app().host().secureStore().set(PlayerPrefConstants::USER_ID_TOKEN, "header.payload.signature");
        app().preferences().setString(PlayerPrefConstants::USER_NAME, "user-1");
        app().http()->reply(
            "GET", ENDPOINTS::url(ENDPOINTS::GET_ROSTER) + "*",
            platform::ScriptedHttpClient::ok(R"({"TromoID": "T-1", "Tiles": )" + tilesJson + "}"));
        AuthenticationManager::Instance->setAuthStatus(AUTHENTICATION_STATUS::AUTHENTICATED);
        ASSERT_TRUE(
            app().runUntil([] { return RosterManager::instance->getRosterResult().TromoID == "T-1"; }, 5));
    }
    void enterHome() {
        SceneMgr::instance->Push("Home", platform::LoadSceneMode::Single);
        ASSERT_TRUE(app().runUntil(
            [this] { return app().activeSceneName() == "Home" && app().find<HomeManager>(); }));
        app().step();
    }
    // Whether a popup of type T shows within the time.
    template <class T> bool shows(float maxSeconds = 2) {
        return app().runUntil([this] { return app().find<T>() != nullptr; }, maxSeconds);
    }
    // The shown message popup's title and message once one shows; empty when none does.
    std::pair<std::string, std::string> popupText(float maxSeconds = 2) {
        if (!app().runUntil([] { return MessagePopup::instanceObject.get() != nullptr; }, maxSeconds))
            return {};
        app().step();
        MessagePopup& popup = *MessagePopup::instanceObject;
        return {popup.titleText ? popup.titleText->text : std::string(),
                popup.messageText ? popup.messageText->text : std::string()};
    }

    FakeCloudApp cloud;
    std::map<std::string, int> opened;
};

} // namespace tromo::testing
