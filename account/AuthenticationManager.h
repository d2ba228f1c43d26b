#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo {

enum class AUTHENTICATION_STATUS : int {
    NONE = 0,
    AUTHENTICATED = 1,
    REFRESHING_TOKEN = 2,
    LOG_IN = 3,
    LOG_IN_FAILED = 4,
    SIGN_UP = 5,
    SIGN_UP_SUCCESSFUL = 6,
    SIGN_OUT = 7,
    FORGOT_PASSWORD = 8,
    FORGOT_PASSWORD_CONFIRM = 9,
    FORGOT_PASSWORD_CONFIRM_SUCCESSFUL = 10,
};

// The account session. Every status write is announced, also when the status does not change.
class AuthenticationManager : public platform::Component {
    TROMO_COMPONENT(AuthenticationManager)
public:
    platform::Event<AUTHENTICATION_STATUS> onAuthStatusChanged;
    AUTHENTICATION_STATUS previousAuthStatus = AUTHENTICATION_STATUS::NONE;

    static platform::Ref<AuthenticationManager> Instance;

    AUTHENTICATION_STATUS authStatus() const { return authStatus_; }
    void setAuthStatus(AUTHENTICATION_STATUS status);
    bool isAuthenticated() const { return authStatus_ == AUTHENTICATION_STATUS::AUTHENTICATED; }

    // Turns the stored refresh token back into a session.
    void RefreshSession();

protected:
    void Awake() override;

private:
    void clearStoredAccount();

    AUTHENTICATION_STATUS authStatus_ = AUTHENTICATION_STATUS::NONE;
};

} // namespace tromo
