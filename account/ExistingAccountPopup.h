#pragma once

#include "app/BasePopup.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

#include <functional>

namespace tromo::platform {
class Button;
class InputField;
class Slider;
class Text;
} // namespace tromo::platform

namespace tromo {

enum class AUTHENTICATION_STATUS : int;

enum class EXISTING_ACCOUNT_STEP : int { WELCOME = 0, LOGIN = 1, CONFIRM = 2 };

// Signs the user in to an account made earlier, in three steps: a welcome, the login form and a
// confirmation of the account now signed in. A step past the confirmation closes it. At most one is open.
class ExistingAccountPopup : public BasePopup {
    TROMO_COMPONENT(ExistingAccountPopup)
public:
    platform::Ref<platform::Slider> stepSlider;
    platform::Ref<platform::GameObject> welcomePane;
    platform::Ref<platform::GameObject> LoginPane;
    platform::Ref<platform::InputField> emailFieldLogin;
    platform::Ref<platform::Text> emailPlaceHolder;
    platform::Ref<platform::GameObject> emailActiveObject;
    platform::Ref<platform::InputField> passwordFieldLogin;
    platform::Ref<platform::Text> passwordPlaceHolder;
    platform::Ref<platform::GameObject> passwordActiveObject;
    platform::Ref<platform::Button> loginButton;
    platform::Ref<platform::GameObject> confirmPane;
    platform::Ref<platform::GameObject> verifyEmailDesc;
    // The step the popup opens on.
    EXISTING_ACCOUNT_STEP startStep = EXISTING_ACCOUNT_STEP::WELCOME;

    static platform::Ref<platform::GameObject> instanceObject;
    // Called when the popup goes before its last step was confirmed.
    std::function<void()> onCloseCallback;
    // Called when the popup has gone, whichever way.
    std::function<void()> onDestroyedCallback;

    // Replaces the popup if one is open, and hands the new one to `onCompleted` once it exists.
    static void Create(std::function<void(ExistingAccountPopup&)> onCompleted);

    EXISTING_ACCOUNT_STEP currentStep() const { return currentStep_; }
    // Shows the step's pane and progress; a value past CONFIRM closes the popup.
    void setCurrentStep(EXISTING_ACCOUNT_STEP step);

    void confirm();
    void cancel();
    void resetPassword();
    void close();
    void onEmailValueChange();
    void onPasswordValueChange();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void onAuthStatus(AUTHENTICATION_STATUS status);
    void updateLoginButton();
    void showSignedInAccount();

    EXISTING_ACCOUNT_STEP currentStep_ = EXISTING_ACCOUNT_STEP::WELCOME;
    platform::Subscription authSubscription_;
};

} // namespace tromo
