#include "account/AuthenticationManager.h"

#include "app/ManagerInstance.h"
#include "data/PlayerPrefConstants.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/store/Preferences.h"
#include "platform/store/SecureStore.h"

namespace tromo {

using namespace platform;

Ref<AuthenticationManager> AuthenticationManager::Instance;

void AuthenticationManager::bind(TypeBuilder<AuthenticationManager>&) {}

void AuthenticationManager::Awake() { claimManagerInstance(Instance, *this); }

void AuthenticationManager::setAuthStatus(AUTHENTICATION_STATUS status) {
    previousAuthStatus = authStatus_;
    authStatus_ = status;
    if (status == AUTHENTICATION_STATUS::NONE) clearStoredAccount();
    onAuthStatusChanged.invoke(status);
}

void AuthenticationManager::clearStoredAccount() {
    if (SecureStore* secure = services().secureStore) {
        for (auto key : {PlayerPrefConstants::USER_ID_TOKEN, PlayerPrefConstants::USER_REFRESH_TOKEN,
                         PlayerPrefConstants::USER_ACCESS_TOKEN})
            secure->remove(key);
    }
    if (Preferences* prefs = services().preferences) {
        for (auto key : {PlayerPrefConstants::USER_EMAIL, PlayerPrefConstants::USER_ID, PlayerPrefConstants::TROMO_ID,
                         PlayerPrefConstants::USER_NAME, PlayerPrefConstants::ROSTER_MANAGER_GET_ROSTER})
            prefs->deleteKey(key);
    }
}

void AuthenticationManager::RefreshSession() {
    setAuthStatus(AUTHENTICATION_STATUS::REFRESHING_TOKEN);
    SecureStore* secure = services().secureStore;
    const std::string refreshToken = secure ? secure->get(PlayerPrefConstants::USER_REFRESH_TOKEN) : std::string();
    if (refreshToken.empty()) {
        setAuthStatus(AUTHENTICATION_STATUS::NONE);
        return;
    }
    // FIXME: the user-pool client arrives with the account work; until then a stored session cannot be
    // renewed, which ends like a refused refresh.
    Log::warning("session refresh: no user-pool client in this build");
    setAuthStatus(AUTHENTICATION_STATUS::NONE);
}

} // namespace tromo
