/*
 * Drives the login scene as a small state machine: the bound methods pick a pane or hand work to
 * the account manager, and that manager's status events move the scene on. Start runs a routine
 * that subscribes, shows the first pane and then loads the background, so the panes do not wait
 * for the load. Panes are switched through setCurrentState, which keeps currentState_ and the
 * display together. OnDestroy gives up the subscription and the loaded asset.
 */
#include "account/LoginManager.h"

#include "account/AuthenticationManager.h"
#include "account/LoginForm.h"
#include "account/SignupForm.h"
#include "app/SceneMgr.h"
#include "app/Utils.h"
#include "data/Definitions.h"
#include "data/Messages.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;

namespace {

// fillIn puts the account manager's current e-mail in place of {0}.
constexpr std::string_view kVerifyMessage =
    "We sent a link to {0} to confirm your email.\nClick the link to confirm.";

void show(GameObject* object, bool shown) {
    if (object)
        object->SetActive(shown);
}


} // namespace

void LoginManager::bind(TypeBuilder<LoginManager>& b) {
    b.TROMO_FIELD(cover).TROMO_FIELD(LoadingVideoRef).TROMO_FIELD(preLoginPane).TROMO_FIELD(loginForm);
    b.TROMO_FIELD(signupForm)
        .TROMO_FIELD(verificationPane)
        .TROMO_FIELD(preloginButton)
        .TROMO_FIELD(verifyMessage);
    b.TROMO_FIELD(loginButton).TROMO_FIELD(offlineDescObj).TROMO_FIELD(backButton);
    b.TROMO_METHOD(PreLoginPressed).TROMO_METHOD(OnLoginPressed).TROMO_METHOD(LoginToSignUpClicked);
    b.TROMO_METHOD(VerifyOk).TROMO_METHOD(Back).TROMO_METHOD(OnTryARViewClicked);
}

// Every pane is set on each call, so the previous state does not matter: SIGN_UP shows the sign-up
// form and the back button and hides the other three panes.
void LoginManager::setCurrentState(LOGIN_STATE state) {
    currentState_ = state;
    show(preLoginPane.get(), state == LOGIN_STATE::PRE_LOGIN);
    // The reference names the form component, so its game object is what gets toggled; a missing
    // form must be ruled out before gameObject() is called.
    show(loginForm ? &loginForm->gameObject() : nullptr, state == LOGIN_STATE::LOGIN);
    show(signupForm ? &signupForm->gameObject() : nullptr, state == LOGIN_STATE::SIGN_UP);
    show(backButton.get(), state == LOGIN_STATE::SIGN_UP);
    show(verificationPane.get(), state == LOGIN_STATE::VERIFY);
    // Layouts are computed from the rectangles whenever they are asked for, so the new pane is laid out
    // right in this frame without a canvas update of its own.
}

void LoginManager::Start() {
    StartRoutine(startRoutine());
}

Routine LoginManager::startRoutine() {
    // Subscribes ahead of the co_await, so a status that arrives while the background loads is
    // still handled.
    if (AuthenticationManager* auth = AuthenticationManager::Instance.get())
        authSubscription_ = auth->onAuthStatusChanged.subscribe(
            [this](AUTHENTICATION_STATUS status) { onAuthStatus(status); });
    else
        Log::warning("login: no account manager to follow");
    setCurrentState(LOGIN_STATE::PRE_LOGIN);
    // Read once as the scene starts; the button and the offline notice take each other's place.
    const bool offline = Utils::IsOffline();
    show(preloginButton.get(), !offline);
    show(offlineDescObj.get(), offline);

    ContentCatalogue* content = services().content;
    // The background is optional: without a reference or a catalogue the routine ends here, with
    // the panes already working.
    if (!LoadingVideoRef.isSet() || !content)
        co_return;
    // The handle is a member rather than a local of the routine, so OnDestroy can release it
    // whether or not the load has finished.
    coverLoad_ = content->load<PrefabAsset>(LoadingVideoRef.key);
    const auto load = coverLoad_.operation();
    co_await load;
    // The routine ends with this component, so it is still here; the cover may not be.
    if (!load.succeeded()) {
        Log::warning("login: no background: " + load.error().describe());
        co_return;
    }
    if (GameObject* place = cover.get())
        Instantiate(load.value()->prefab, place);
}

void LoginManager::OnDestroy() {
    authSubscription_.reset();
    coverLoad_.release();
}

void LoginManager::onAuthStatus(AUTHENTICATION_STATUS status) {
    switch (status) {
    case AUTHENTICATION_STATUS::SIGN_UP_SUCCESSFUL: {
        // The pane is switched even if the message text is missing; without an account manager the
        // address is left empty.
        setCurrentState(LOGIN_STATE::VERIFY);
        const AuthenticationManager* auth = AuthenticationManager::Instance.get();
        if (Text* message = verifyMessage.get())
            message->setText(fillIn(kVerifyMessage, auth ? auth->currentEmail : std::string()));
        break;
    }
    case AUTHENTICATION_STATUS::AUTHENTICATED:
        if (SceneMgr* scenes = SceneMgr::instance.get())
            scenes->Push(std::string(SCREENS::HOME), LoadSceneMode::Single);
        break;
    default:
        // The account manager shows its own error popups; the pane stays as it is.
        break;
    }
}

void LoginManager::PreLoginPressed() {
    setCurrentState(LOGIN_STATE::LOGIN);
}

void LoginManager::OnLoginPressed() {
    LoginForm* form = loginForm.get();
    // isValid also colours the first empty placeholder, so the user sees why nothing was sent.
    if (!form || !form->isValid())
        return;
    if (AuthenticationManager* auth = AuthenticationManager::Instance.get())
        auth->Login(form->email(), form->password());
    else
        Log::error("login: no account manager");
}

void LoginManager::LoginToSignUpClicked() {
    setCurrentState(LOGIN_STATE::SIGN_UP);
}

void LoginManager::VerifyOk() {
    // Whether the link was clicked is not checked here; the user goes on to log in.
    setCurrentState(LOGIN_STATE::LOGIN);
}

void LoginManager::Back() {
    setCurrentState(LOGIN_STATE::LOGIN);
}

void LoginManager::OnTryARViewClicked() {
    // Leaves currentState_ and the panes as they are.
    if (SceneMgr* scenes = SceneMgr::instance.get())
        scenes->PushARViewer(std::nullopt);
}

} // namespace tromo
