#pragma once

#include "account/AuthenticationManager.h"
#include "app/BasePopup.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

#include <string_view>

namespace tromo::platform {
class Button;
class InputField;
class Text;
} // namespace tromo::platform

namespace tromo {

// A value past COMPLETE closes the popup.
enum class RESET_PASSWORD_STEP : int { EMAIL = 0, MESSAGE = 1, CONFIRM = 2, COMPLETE = 3 };

std::string_view resetStepName(RESET_PASSWORD_STEP step);

// The password reset in four steps: the account's e-mail address, a notice that a code is on its way,
// the code with the new password, and done. The steps move on through the account manager's status:
// the code sent (FORGOT_PASSWORD_CONFIRM) and the new password accepted
// (FORGOT_PASSWORD_CONFIRM_SUCCESSFUL); a failed request leaves the step as it is, the manager telling
// the user why.
class ResetPasswordPopup : public BasePopup {
    TROMO_COMPONENT(ResetPasswordPopup)
public:
    platform::Ref<platform::Text> title;
    platform::Ref<platform::GameObject> emailPanel;
    platform::Ref<platform::InputField> emailInputField;
    platform::Ref<platform::Text> emailPlaceHolder;
    platform::Ref<platform::Text> emailNotice;
    // Shown while the e-mail field is not empty.
    platform::Ref<platform::GameObject> emailInputActiveObject;
    platform::Ref<platform::GameObject> messagePanel;
    platform::Ref<platform::Text> messageTxt;
    platform::Ref<platform::GameObject> confirmPanel;
    platform::Ref<platform::InputField> codeInputField;
    platform::Ref<platform::Text> codePlaceHolder;
    platform::Ref<platform::InputField> passwordInputField;
    platform::Ref<platform::Text> passwordPlaceHolder;
    platform::Ref<platform::Button> showPasswordBtn;
    platform::Ref<platform::GameObject> completePanel;
    platform::Ref<platform::Button> cancelButton;
    platform::Ref<platform::Button> confirmButton;
    platform::Ref<platform::Button> okButton;
    platform::Ref<platform::Button> getCodeButton;
    platform::Ref<platform::Text> passwordScoreTxt;

    // The open reset popup's object, or none.
    static platform::Ref<platform::GameObject> instanceObject;

    // Replaces an open reset popup with a new one.
    static void Create();

    RESET_PASSWORD_STEP currentStep() const { return currentStep_; }
    // Shows the step's panel and buttons; a value past COMPLETE destroys the popup.
    void setCurrentStep(RESET_PASSWORD_STEP step);

    // The confirm and OK buttons.
    void confirm();
    void cancel();
    // Asks for a new code from CONFIRM; the popup goes back to MESSAGE once it is sent.
    void regetCode();
    void showPasswordToggle();
    void close();
    void onEmailValueChange();
    // The code and password fields.
    void onInputChange();
    bool isCurrentStepValid() const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void onAuthStatusChanged(AUTHENTICATION_STATUS status);
    void updateConfirmButton();
    std::string email() const;

    RESET_PASSWORD_STEP currentStep_ = RESET_PASSWORD_STEP::EMAIL;
    platform::Color titleColor_;
    platform::Subscription authSubscription_;
};

} // namespace tromo
