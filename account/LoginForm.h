#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

#include <functional>
#include <string>

namespace tromo::platform {
class Button;
class InputField;
class Text;
} // namespace tromo::platform

namespace tromo {

// The e-mail and password fields of the login pane and its login button, which can be pressed once both
// hold text. The user pool judges what is typed; the form only insists that something is.
class LoginForm : public platform::Component {
    TROMO_COMPONENT(LoginForm)
public:
    platform::Ref<platform::InputField> emailFieldLogin;
    platform::Ref<platform::Text> emailPlaceHolder;
    platform::Ref<platform::InputField> passwordFieldLogin;
    platform::Ref<platform::Text> passwordPlaceHolder;
    platform::Ref<platform::Button> loginButton;

    // Opens the password-reset popup. The popup is built beside this form and fills the slot when it
    // is registered; unfilled, the link does nothing but say so in the log.
    static std::function<void()> openResetPassword;

    // The e-mail first: when it is empty its placeholder turns red and the password is not looked at.
    // Then the password, likewise. True when both hold text.
    bool isValid();
    std::string email() const;
    std::string password() const;
    void resetPassword();
    void onEmailValueChange();
    void onPasswordValueChange();

protected:
    void Start() override;

private:
    void updateLoginButton();
};

} // namespace tromo
