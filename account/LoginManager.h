#pragma once

#include "platform/content/ContentCatalogue.h"
#include "platform/engine/AssetReference.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo::platform {
class Button;
class Text;
} // namespace tromo::platform

namespace tromo {

enum class AUTHENTICATION_STATUS : int;
class LoginForm;
class SignupForm;

// The controller of the login scene: four panes, one shown at a time (a welcome pane, the login form,
// the sign-up form and the notice that a confirmation was sent). The account manager does the account
// work; this only starts its flows and follows its status, to the home scene once a user is signed in.
class LoginManager : public platform::Component {
    TROMO_COMPONENT(LoginManager)
public:
    enum class LOGIN_STATE : int { PRE_LOGIN = 0, LOGIN = 1, SIGN_UP = 2, VERIFY = 3 };

    platform::Ref<platform::GameObject> cover;
    platform::AssetReference LoadingVideoRef;
    platform::Ref<platform::GameObject> preLoginPane;
    platform::Ref<LoginForm> loginForm;
    platform::Ref<SignupForm> signupForm;
    platform::Ref<platform::GameObject> verificationPane;
    platform::Ref<platform::GameObject> preloginButton;
    platform::Ref<platform::Text> verifyMessage;
    platform::Ref<platform::Button> loginButton;
    platform::Ref<platform::GameObject> offlineDescObj;
    platform::Ref<platform::GameObject> backButton;

    LOGIN_STATE currentState() const { return currentState_; }
    // Shows the pane of the state, and the back button on the sign-up pane only.
    void setCurrentState(LOGIN_STATE state);

    void PreLoginPressed();
    void OnLoginPressed();
    void LoginToSignUpClicked();
    void VerifyOk();
    void Back();
    // The AR view with no tile, without signing in.
    void OnTryARViewClicked();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    platform::Routine startRoutine();
    void onAuthStatus(AUTHENTICATION_STATUS status);

    LOGIN_STATE currentState_ = LOGIN_STATE::PRE_LOGIN;
    platform::Subscription authSubscription_;
    platform::AssetHandle<platform::PrefabAsset> coverLoad_;
};

} // namespace tromo
