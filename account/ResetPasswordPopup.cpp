/*
 * Runs the password reset as a small state machine around currentStep_. setCurrentStep makes each
 * change of step and derives the panels, buttons and title from it. The buttons' handlers either
 * set a step directly or send a request to the account manager, whose status events then come back
 * through onAuthStatusChanged and move the step. Changes in the fields leave the step alone and
 * refresh the confirm button and the hints beside the fields. The address stays in the e-mail
 * field throughout, and later requests read it from there again.
 */
#include "account/ResetPasswordPopup.h"

#include "account/FormFields.h"
#include "account/MailAddress.h"
#include "account/PasswordAdvisor.h"
#include "account/SinglePopup.h"
#include "app/Utils.h"
#include "data/Messages.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

#include <array>

namespace tromo {

using namespace platform;

namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kYellow{1, 0.92f, 0.016f, 1};

// How the strength of the new password reads, by score.
struct ScoreLook {
    std::string_view text;
    Color color;
};
// Indexed by the number of a PasswordScore, so the entries must keep that enum's order: Moderate
// is 2 and reads "Medium" in yellow.
constexpr ScoreLook kScoreLooks[] = {
    {"Blank", kRed}, {"Weak", kRed}, {"Medium", kYellow}, {"Strong", kGreen}};
constexpr std::string_view kResetTitle = "Reset Password";
constexpr std::string_view kCompleteTitle = "Complete";
// {0} takes the address when the MESSAGE step is shown.
constexpr std::string_view kCodeSentTo = "Send code via email: <#EAFF00>{0}</color>";

// Looks the name up by the status's number, so the list has to follow the order of the enum. A
// number past the end gives "UNKNOWN" instead of a read outside the array.
std::string_view statusName(AUTHENTICATION_STATUS status) {
    static constexpr std::array<std::string_view, 11> names = {"NONE",
                                                               "AUTHENTICATED",
                                                               "REFRESHING_TOKEN",
                                                               "LOG_IN",
                                                               "LOG_IN_FAILED",
                                                               "SIGN_UP",
                                                               "SIGN_UP_SUCCESSFUL",
                                                               "SIGN_OUT",
                                                               "FORGOT_PASSWORD",
                                                               "FORGOT_PASSWORD_CONFIRM",
                                                               "FORGOT_PASSWORD_CONFIRM_SUCCESSFUL"};
    const auto index = static_cast<std::size_t>(status);
    return index < names.size() ? names[index] : std::string_view("UNKNOWN");
}

void show(const Ref<GameObject>& object, bool shown) {
    FormFields::showMark(object, shown);
}

void show(const Ref<Button>& button, bool shown) {
    if (Button* b = button.get())
        b->gameObject().SetActive(shown);
}

using FormFields::textOf;

// True when the field is empty, its placeholder then turned red.
bool markIfEmpty(const Ref<InputField>& field, const Ref<Text>& placeholder) {
    return !FormFields::requireFilled(field, placeholder.get());
}

} // namespace

std::string_view resetStepName(RESET_PASSWORD_STEP step) {
    switch (step) {
    case RESET_PASSWORD_STEP::EMAIL:
        return "EMAIL";
    case RESET_PASSWORD_STEP::MESSAGE:
        return "MESSAGE";
    case RESET_PASSWORD_STEP::CONFIRM:
        return "CONFIRM";
    case RESET_PASSWORD_STEP::COMPLETE:
        return "COMPLETE";
    }
    // Reached by a value past COMPLETE, such as the 4 that confirm() passes on to close the popup.
    return "CLOSED";
}

Ref<GameObject> ResetPasswordPopup::instanceObject;

void ResetPasswordPopup::bind(TypeBuilder<ResetPasswordPopup>& b) {
    bindBase(b);
    b.TROMO_FIELD(title).TROMO_FIELD(emailPanel).TROMO_FIELD(emailInputField).TROMO_FIELD(emailPlaceHolder);
    b.TROMO_FIELD(emailNotice)
        .TROMO_FIELD(emailInputActiveObject)
        .TROMO_FIELD(messagePanel)
        .TROMO_FIELD(messageTxt);
    b.TROMO_FIELD(confirmPanel).TROMO_FIELD(codeInputField).TROMO_FIELD(codePlaceHolder);
    b.TROMO_FIELD(passwordInputField).TROMO_FIELD(passwordPlaceHolder).TROMO_FIELD(showPasswordBtn);
    b.TROMO_FIELD(completePanel).TROMO_FIELD(cancelButton).TROMO_FIELD(confirmButton).TROMO_FIELD(okButton);
    b.TROMO_FIELD(getCodeButton).TROMO_FIELD(passwordScoreTxt);
    b.TROMO_METHOD(confirm).TROMO_METHOD(cancel).TROMO_METHOD(regetCode).TROMO_METHOD(showPasswordToggle);
    b.TROMO_METHOD(close).TROMO_METHOD(onEmailValueChange).TROMO_METHOD(onInputChange);
}

void ResetPasswordPopup::Create() {
    openSinglePopup("ResetPasswordPopup", instanceObject);
}

// The title's own colour has to be read before Start, because setCurrentStep writes titleColor_
// back to the title on every step.
void ResetPasswordPopup::Awake() {
    if (Text* t = title.get())
        titleColor_ = t->color;
}

void ResetPasswordPopup::Start() {
    BasePopup::Start();
    setCurrentStep(RESET_PASSWORD_STEP::EMAIL);
    if (AuthenticationManager* auth = AuthenticationManager::Instance.get()) {
        // The handler captures this, so the subscription must not outlive the popup; OnDestroy
        // ends it.
        authSubscription_ =
            auth->onAuthStatusChanged.subscribe([this](AUTHENTICATION_STATUS s) { onAuthStatusChanged(s); });
    } else {
        Log::warning("ResetPasswordPopup: no account manager; the reset cannot go on");
    }
    // setCurrentStep has already set the confirm button; this call is needed for
    // emailInputActiveObject, which the steps do not touch.
    onEmailValueChange();
}

void ResetPasswordPopup::OnDestroy() {
    authSubscription_.reset();
    // Clears the shared reference only while it still names this popup. If Create has already put
    // a new one there, that one stays registered.
    forgetSinglePopup(instanceObject, gameObject());
}

// Works out each visible part from the step alone, so any step can follow any other, including the
// way back to EMAIL. currentStep_ is stored first because updateConfirmButton, at the end, judges
// the fields by it.
void ResetPasswordPopup::setCurrentStep(RESET_PASSWORD_STEP step) {
    currentStep_ = step;
    Log::info("currentStep " + std::string(resetStepName(step)));
    show(emailPanel, step == RESET_PASSWORD_STEP::EMAIL);
    show(messagePanel, step == RESET_PASSWORD_STEP::MESSAGE);
    show(confirmPanel, step == RESET_PASSWORD_STEP::CONFIRM);
    show(completePanel, step == RESET_PASSWORD_STEP::COMPLETE);
    show(cancelButton, step != RESET_PASSWORD_STEP::COMPLETE);
    show(confirmButton, step != RESET_PASSWORD_STEP::COMPLETE);
    show(okButton, step == RESET_PASSWORD_STEP::COMPLETE);
    show(getCodeButton, step == RESET_PASSWORD_STEP::CONFIRM);
    // Title and colour are reset on every step, before COMPLETE overrides them further down; in
    // the other order the green "Complete" would be lost.
    if (Text* t = title.get()) {
        t->setText(std::string(kResetTitle));
        t->color = titleColor_;
    }
    // A value past COMPLETE matches none of the four panels, so all are hidden by now. The return
    // skips the remaining updates, which have no use on a closing popup.
    if (static_cast<int>(step) > static_cast<int>(RESET_PASSWORD_STEP::COMPLETE)) {
        Close();
        return;
    }
    if (step == RESET_PASSWORD_STEP::MESSAGE) {
        // The notice names the address the manager holds, not the text of the field; without a
        // manager the gap is filled with nothing.
        const AuthenticationManager* auth = AuthenticationManager::Instance.get();
        if (Text* m = messageTxt.get())
            m->setText(fillIn(kCodeSentTo, auth ? auth->currentEmail : std::string()));
    }
    if (step == RESET_PASSWORD_STEP::COMPLETE) {
        if (Text* t = title.get()) {
            t->setText(std::string(kCompleteTitle));
            t->color = kGreen;
        }
        // The new password is the service's now; the field need not hold it any longer.
        if (InputField* password = passwordInputField.get())
            password->SetTextWithoutNotify({});
    }
    updateConfirmButton();
}

// Decides whether the confirm button can be pressed. MESSAGE and COMPLETE ask for no input and so
// pass; a value outside the four steps does not.
bool ResetPasswordPopup::isCurrentStepValid() const {
    switch (currentStep_) {
    case RESET_PASSWORD_STEP::EMAIL: {
        const std::string typed = email();
        return !typed.empty() && isBareMailAddress(typed);
    }
    case RESET_PASSWORD_STEP::MESSAGE:
    case RESET_PASSWORD_STEP::COMPLETE:
        return true;
    case RESET_PASSWORD_STEP::CONFIRM: {
        const std::string password = textOf(passwordInputField);
        // A code together with "Hoop-2024" passes; with "hoopster", which is only Moderate, the
        // button stays off.
        return !textOf(codeInputField).empty() && !password.empty() &&
               PasswordAdvisor::CheckStrength(password) == PasswordScore::Strong;
    }
    }
    return false;
}

void ResetPasswordPopup::updateConfirmButton() {
    Utils::setButtonInteractable(confirmButton.get(), isCurrentStepValid(), 1, 0.5f);
}

std::string ResetPasswordPopup::email() const {
    return textOf(emailInputField);
}

// In EMAIL and CONFIRM this only sends a request, and the step stays until the manager reports
// back. MESSAGE and COMPLETE wait for no answer and move on at once.
void ResetPasswordPopup::confirm() {
    AuthenticationManager* auth = AuthenticationManager::Instance.get();
    switch (currentStep_) {
    case RESET_PASSWORD_STEP::EMAIL:
        if (markIfEmpty(emailInputField, emailPlaceHolder))
            return;
        // An address that is filled in but malformed, such as "ann@", sends nothing and leaves the
        // step as it is.
        if (auth && isCurrentStepValid())
            auth->RequestForgotPassword(email());
        return;
    case RESET_PASSWORD_STEP::MESSAGE:
        setCurrentStep(RESET_PASSWORD_STEP::CONFIRM);
        return;
    case RESET_PASSWORD_STEP::CONFIRM: {
        // Both fields are checked, so that both show what is missing.
        const bool noCode = markIfEmpty(codeInputField, codePlaceHolder);
        const bool noPassword = markIfEmpty(passwordInputField, passwordPlaceHolder);
        if (noCode || noPassword || !auth)
            return;
        // The e-mail field has been hidden since the first step but still holds the address the
        // code was asked for.
        auth->ConfirmPassword(email(), textOf(passwordInputField), textOf(codeInputField));
        return;
    }
    case RESET_PASSWORD_STEP::COMPLETE:
        // COMPLETE + 1 is 4, which has no name but is a valid value since the enum is based on
        // int; setCurrentStep takes it as the order to close.
        setCurrentStep(static_cast<RESET_PASSWORD_STEP>(static_cast<int>(RESET_PASSWORD_STEP::COMPLETE) + 1));
        return;
    }
}

// Closes the popup from the first step only; from a later one it returns to the address, and the
// fields keep what was typed.
void ResetPasswordPopup::cancel() {
    if (currentStep_ == RESET_PASSWORD_STEP::EMAIL)
        Close();
    else
        setCurrentStep(RESET_PASSWORD_STEP::EMAIL);
}

void ResetPasswordPopup::regetCode() {
    if (AuthenticationManager* auth = AuthenticationManager::Instance.get())
        auth->RequestForgotPassword(email());
}

void ResetPasswordPopup::showPasswordToggle() {
    InputField* field = passwordInputField.get();
    if (!field)
        return;
    const bool masked = field->contentType == InputField::ContentType::Password;
    field->contentType = masked ? InputField::ContentType::Standard : InputField::ContentType::Password;
    // The label shows the text the new way only once the text is set again.
    std::string typed = field->text();
    // The text is copied out before the field is emptied. Both sets go without notice, so the
    // change handlers do not see the short moment when the field is blank.
    field->SetTextWithoutNotify({});
    field->SetTextWithoutNotify(std::move(typed));
    if (Button* button = showPasswordBtn.get()) {
        // masked is the state before this press, so a password just uncovered gets "Hide", the
        // effect of the next press.
        if (Text* label = button->gameObject().GetComponentInChildren<Text>(true))
            label->setText(masked ? "Hide" : "Show");
    }
    field->ActivateInputField();
}

void ResetPasswordPopup::close() {
    Close();
}

void ResetPasswordPopup::onEmailValueChange() {
    show(emailInputActiveObject, !email().empty());
    updateConfirmButton();
}

// Serves the code field as well, so a change there grades the unchanged password again, with the
// same result.
void ResetPasswordPopup::onInputChange() {
    updateConfirmButton();
    if (Text* score = passwordScoreTxt.get()) {
        const ScoreLook& look =
            kScoreLooks[static_cast<std::size_t>(PasswordAdvisor::CheckStrength(textOf(passwordInputField)))];
        score->setText(std::string(look.text));
        score->color = look.color;
    }
}

// Statuses other than these two are only logged. A code asked for again from CONFIRM arrives here
// as FORGOT_PASSWORD_CONFIRM too, which is what leads back to MESSAGE.
void ResetPasswordPopup::onAuthStatusChanged(AUTHENTICATION_STATUS status) {
    Log::info("onAuthStatusChanged " + std::string(statusName(status)));
    if (status == AUTHENTICATION_STATUS::FORGOT_PASSWORD_CONFIRM)
        setCurrentStep(RESET_PASSWORD_STEP::MESSAGE);
    else if (status == AUTHENTICATION_STATUS::FORGOT_PASSWORD_CONFIRM_SUCCESSFUL)
        setCurrentStep(RESET_PASSWORD_STEP::COMPLETE);
}

} // namespace tromo
