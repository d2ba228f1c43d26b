#pragma once

#include "account/SignupFields.h"

namespace tromo::platform {
class Button;
}

namespace tromo {

// The sign-up pane of the login scene: its button can be pressed once all three fields are acceptable,
// and pressing it starts the account manager's sign-up.
class SignupForm : public SignupFields {
    TROMO_COMPONENT(SignupForm)
public:
    platform::Ref<platform::Button> signupButton;

    // Bound to the change events of all three fields.
    void onInputValueChanged();
    // Bound to the sign-up button: nothing is sent while a field is empty or the passwords differ.
    void SignUp();

protected:
    void Start() override;
};

} // namespace tromo
