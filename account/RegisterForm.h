#pragma once

#include "account/SignupFields.h"

#include <functional>

namespace tromo {

// A sign-up form that leaves its control to its owner: it reports whether its fields are acceptable
// through onValueChanged, and its SignUp sends what is typed without a check of its own.
class RegisterForm : public SignupFields {
    TROMO_COMPONENT(RegisterForm)
public:
    // Set by the owner; told after every change whether all three marks are shown.
    std::function<void(bool)> onValueChanged;

    // Bound to the change events of all three fields.
    void onInputValueChanged();
    void SignUp();
};

} // namespace tromo
