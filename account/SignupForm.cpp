#include "account/SignupForm.h"

#include "account/AuthenticationManager.h"
#include "app/Utils.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"

namespace tromo {

using namespace platform;

void SignupForm::bind(TypeBuilder<SignupForm>& b) {
    bindFields(b);
    b.TROMO_FIELD(signupButton).TROMO_METHOD(onInputValueChanged).TROMO_METHOD(SignUp);
}

// NOTE: the button starts as the empty fields have it, not pressable, rather than waiting for the first
// keystroke to find out.
void SignupForm::Start() {
    onInputValueChanged();
}

void SignupForm::onInputValueChanged() {
    Utils::setButtonInteractable(signupButton.get(), updateMarks(), 1.0f, 0.5f);
}

void SignupForm::SignUp() {
    if (!checkValidation())
        return;
    if (!IsPasswordMatched()) {
        WarnPasswordMissMatched();
        return;
    }
    AuthenticationManager* auth = AuthenticationManager::Instance.get();
    if (!auth) {
        Log::error("sign-up: no account manager");
        return;
    }
    auth->Signup(email(), password());
}

} // namespace tromo
