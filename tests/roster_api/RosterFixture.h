#pragma once

#include "account/AuthenticationManager.h"
#include "app/MessagePopup.h"
#include "app/WaitingPopup.h"
#include "data/Endpoints.h"
#include "data/Messages.h"
#include "data/PlayerPrefConstants.h"
#include "platform/net/ScriptedHttpClient.h"
#include "platform/store/SecureStore.h"
#include "platform/ui/Text.h"
#include "roster_api/RosterManager.h"
#include "tests/cloud/CloudTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace tromo::testing {

inline const std::string kToken = "header.payload.signature";

// The app on "Login" with scripted HTTP and a fake cloud database, and helpers to act as a signed-in user.
class RosterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        seed(*cloud.database);
        cloud.launch();
    }
    // Fills the cloud database before the launch.
    virtual void seed(platform::FakeCloudDatabase&) {}

    TestApp& app() const { return *cloud.app; }
    platform::ScriptedHttpClient& http() const { return *cloud.app->http(); }
    RosterManager& roster() const { return *RosterManager::instance; }
    std::string url(std::string_view path) const { return ENDPOINTS::url(path); }

    // Stores an account as a sign-in does and announces AUTHENTICATED.
    void signIn(const std::string& userName = "user-1") {
        app().host().secureStore().set(PlayerPrefConstants::USER_ID_TOKEN, kToken);
        app().preferences().setString(PlayerPrefConstants::USER_NAME, userName);
        // With a public name, so that the home screen the sign-in opens does not ask for one.
        AuthenticationManager::Instance->PreferredUsername = "Tester";
        AuthenticationManager::Instance->setAuthStatus(AUTHENTICATION_STATUS::AUTHENTICATED);
    }
    // The shown message popup's title and message once one shows; empty when none does.
    std::pair<std::string, std::string> popupText(float maxSeconds = 3) {
        if (!app().runUntil([] { return MessagePopup::instanceObject.get() != nullptr; }, maxSeconds))
            return {};
        app().step();
        MessagePopup& popup = *MessagePopup::instanceObject;
        return {popup.titleText ? popup.titleText->text : std::string(),
                popup.messageText ? popup.messageText->text : std::string()};
    }
    // The waiting popup's text once it shows; empty when none does.
    std::string waitingText(float maxSeconds = 1) {
        if (!app().runUntil([] { return WaitingPopup::Instance && WaitingPopup::Instance->uiText; },
                            maxSeconds))
            return {};
        return WaitingPopup::Instance->uiText->text;
    }
    std::vector<platform::HttpRequest> requestsTo(std::string_view path) const {
        std::vector<platform::HttpRequest> found;
        for (const auto& r : http().requests()) {
            if (r.url.rfind(url(path), 0) == 0 &&
                (r.url.size() == url(path).size() || r.url[url(path).size()] == '?'))
                found.push_back(r);
        }
        return found;
    }

    FakeCloudApp cloud;
};

} // namespace tromo::testing
