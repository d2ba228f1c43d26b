/*
 * Walks the user through the steps by two routes: the bound confirm and cancel methods, and the
 * account manager's status events, which move the popup on once a login succeeds or a sign-out
 * ends. Both routes lead to setCurrentStep, which swaps the panes and closes the popup for a step
 * outside the range. The events are heard only after Start has subscribed. OnDestroy reports
 * through the callbacks, using the last step to tell whether the flow was finished.
 */
#include "account/ExistingAccountPopup.h"

#include "account/AuthenticationManager.h"
#include "account/FormFields.h"
#include "account/LoginForm.h"
#include "app/Utils.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;
using Step = EXISTING_ACCOUNT_STEP;

Ref<GameObject> ExistingAccountPopup::instanceObject;

namespace {

constexpr std::string_view kSignedInAs = "Signed in as ";

void show(const Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.get())
        o->SetActive(shown);
}

// CONFIRM gives 3, a value without a name, which setCurrentStep takes as the end of the flow.
Step nextStep(Step step) {
    return static_cast<Step>(static_cast<int>(step) + 1);
}

} // namespace

void ExistingAccountPopup::bind(TypeBuilder<ExistingAccountPopup>& b) {
    bindBase(b);
    b.TROMO_FIELD(stepSlider).TROMO_FIELD(welcomePane).TROMO_FIELD(LoginPane).TROMO_FIELD(emailFieldLogin);
    b.TROMO_FIELD(emailPlaceHolder).TROMO_FIELD(emailActiveObject).TROMO_FIELD(passwordFieldLogin);
    b.TROMO_FIELD(passwordPlaceHolder).TROMO_FIELD(passwordActiveObject).TROMO_FIELD(loginButton);
    b.TROMO_FIELD(confirmPane).TROMO_FIELD(verifyEmailDesc).TROMO_FIELD(startStep);
    b.TROMO_METHOD(confirm).TROMO_METHOD(cancel).TROMO_METHOD(resetPassword).TROMO_METHOD(close);
    b.TROMO_METHOD(onEmailValueChange).TROMO_METHOD(onPasswordValueChange);
}

void ExistingAccountPopup::Create(std::function<void(ExistingAccountPopup&)> onCompleted) {
    if (GameObject* open = instanceObject.get()) {
        // Cleared before Destroy, so the shared reference does not name a popup on its way out
        // while the new template loads.
        instanceObject = nullptr;
        Engine::current().Destroy(open);
    }
    GeneralCreate("ExistingAccountPopup", [onCompleted = std::move(onCompleted)](GameObject& object) {
        auto* popup = object.GetComponent<ExistingAccountPopup>();
        if (!popup)
            return;
        // Another request may have been answered while this template was still loading.
        if (GameObject* open = instanceObject.get())
            Engine::current().Destroy(open);
        instanceObject = &object;
        if (onCompleted)
            onCompleted(*popup);
    });
}

void ExistingAccountPopup::Start() {
    BasePopup::Start();
    setCurrentStep(startStep);
    // The handler captures this, so the subscription is kept in a member and reset in OnDestroy.
    if (AuthenticationManager* auth = AuthenticationManager::Instance.get())
        authSubscription_ = auth->onAuthStatusChanged.subscribe(
            [this](AUTHENTICATION_STATUS status) { onAuthStatus(status); });
    else
        Log::warning("existing account: no account manager to follow");
    updateLoginButton();
}

void ExistingAccountPopup::setCurrentStep(Step step) {
    // Stored even when out of range, because OnDestroy reads it to tell a finished flow from an
    // abandoned one.
    currentStep_ = step;
    if (step < Step::WELCOME || step > Step::CONFIRM) {
        close();
        return;
    }
    show(welcomePane, step == Step::WELCOME);
    show(LoginPane, step == Step::LOGIN);
    show(confirmPane, step == Step::CONFIRM);
    // The slider has two positions for three steps: WELCOME and LOGIN both stand at 0.
    if (Slider* slider = stepSlider.get())
        slider->setValue(step == Step::CONFIRM ? 1.0f : 0.0f);
    if (step == Step::CONFIRM)
        showSignedInAccount();
}

// What the confirmation step shows beside its question: which account is now signed in.
void ExistingAccountPopup::showSignedInAccount() {
    GameObject* desc = verifyEmailDesc.get();
    Text* line = desc ? desc->GetComponent<Text>() : nullptr;
    if (line)
        line->setText(std::string(kSignedInAs) + AuthenticationManager::Email());
}

void ExistingAccountPopup::confirm() {
    // LOGIN alone has work to do before moving on: it sends the credentials and stays put until
    // onAuthStatus hears AUTHENTICATED. WELCOME goes straight to LOGIN, and CONFIRM goes past the
    // end, which closes the popup.
    if (currentStep_ != Step::LOGIN) {
        setCurrentStep(nextStep(currentStep_));
        return;
    }
    // The check stops at the first empty field, so with both empty only the e-mail placeholder
    // changes colour.
    if (!FormFields::requireFilled(emailFieldLogin, emailPlaceHolder.get()) ||
        !FormFields::requireFilled(passwordFieldLogin, passwordPlaceHolder.get()))
        return;
    if (AuthenticationManager* auth = AuthenticationManager::Instance.get())
        auth->Login(FormFields::textOf(emailFieldLogin), FormFields::textOf(passwordFieldLogin));
    else
        Log::error("existing account: no account manager");
}

void ExistingAccountPopup::cancel() {
    switch (currentStep_) {
    case Step::WELCOME:
        close();
        break;
    case Step::LOGIN:
        setCurrentStep(Step::WELCOME);
        break;
    case Step::CONFIRM:
        // The step follows from the status the sign-out ends with.
        if (AuthenticationManager* auth = AuthenticationManager::Instance.get())
            auth->SignOut();
        break;
    }
}

void ExistingAccountPopup::resetPassword() {
    // Calls a copy, so the running function stays alive if the slot is reassigned meanwhile.
    if (auto open = LoginForm::openResetPassword)
        open();
    else
        Log::warning("password reset: no popup to open");
}

void ExistingAccountPopup::close() {
    DestroyPopup(this);
}

void ExistingAccountPopup::onEmailValueChange() {
    updateLoginButton();
}

void ExistingAccountPopup::onPasswordValueChange() {
    updateLoginButton();
}

void ExistingAccountPopup::updateLoginButton() {
    // Each mark is updated in a statement of its own; joined in one && expression, an empty e-mail
    // would leave the password mark stale.
    const bool email = FormFields::showMark(emailActiveObject, FormFields::isFilled(emailFieldLogin));
    const bool password =
        FormFields::showMark(passwordActiveObject, FormFields::isFilled(passwordFieldLogin));
    Utils::setButtonInteractable(loginButton.get(), email && password, 1.0f, 0.5f);
}

void ExistingAccountPopup::onAuthStatus(AUTHENTICATION_STATUS status) {
    if (status == AUTHENTICATION_STATUS::AUTHENTICATED) {
        // Counts from the current step: during LOGIN, 1 + 1 leads to CONFIRM.
        setCurrentStep(nextStep(currentStep_));
        return;
    }
    // NONE by itself does not say how it came about, so the previous status is checked too: only
    // the end of a sign-out returns to the login form.
    const AuthenticationManager* auth = AuthenticationManager::Instance.get();
    if (status == AUTHENTICATION_STATUS::NONE && auth &&
        auth->previousAuthStatus == AUTHENTICATION_STATUS::SIGN_OUT)
        setCurrentStep(Step::LOGIN);
}

void ExistingAccountPopup::OnDestroy() {
    // Steps 0 to 2 mean the popup went early; 3 means the last step was confirmed, and
    // onCloseCallback is skipped.
    if (currentStep_ <= Step::CONFIRM) {
        if (auto callback = onCloseCallback)
            callback();
    }
    authSubscription_.reset();
    // A replaced popup may be destroyed after its successor was recorded, and must not clear that
    // reference.
    if (instanceObject.get() == &gameObject())
        instanceObject = nullptr;
    if (auto callback = onDestroyedCallback)
        callback();
}

} // namespace tromo
