/*
 * Keeps the login button in step with the two text fields and hands their contents to the code
 * that submits the form. Start and both change handlers run the same check, while isValid is meant
 * for the moment of submission. Opening the password reset is left to a slot shared by all forms.
 */
#include "account/LoginForm.h"

#include "account/FormFields.h"
#include "app/Utils.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;

std::function<void()> LoginForm::openResetPassword;

void LoginForm::bind(TypeBuilder<LoginForm>& b) {
    b.TROMO_FIELD(emailFieldLogin).TROMO_FIELD(emailPlaceHolder).TROMO_FIELD(passwordFieldLogin);
    b.TROMO_FIELD(passwordPlaceHolder).TROMO_FIELD(loginButton);
    b.TROMO_METHOD(resetPassword).TROMO_METHOD(onEmailValueChange).TROMO_METHOD(onPasswordValueChange);
}

void LoginForm::Start() {
    // Covers fields that already hold text, or none, before the first change event.
    updateLoginButton();
}

bool LoginForm::isValid() {
    return FormFields::requireFilled(emailFieldLogin, emailPlaceHolder.get()) &&
           FormFields::requireFilled(passwordFieldLogin, passwordPlaceHolder.get());
}

std::string LoginForm::email() const {
    return FormFields::textOf(emailFieldLogin);
}

std::string LoginForm::password() const {
    return FormFields::textOf(passwordFieldLogin);
}

void LoginForm::resetPassword() {
    if (auto open = openResetPassword)
        open();
    else
        Log::warning("password reset: no popup to open");
}

void LoginForm::onEmailValueChange() {
    updateLoginButton();
}

void LoginForm::onPasswordValueChange() {
    updateLoginButton();
}

void LoginForm::updateLoginButton() {
    // Asks isFilled rather than requireFilled, so that merely typing or clearing a field does not
    // turn a placeholder red.
    Utils::setButtonInteractable(
        loginButton.get(), FormFields::isFilled(emailFieldLogin) && FormFields::isFilled(passwordFieldLogin),
        1.0f, 0.5f);
}

} // namespace tromo
