/*
 * Turns a change in the fields into one yes or no for the owner, and hands the typed address and
 * password to the account manager on request.
 */
#include "account/RegisterForm.h"

#include "account/AuthenticationManager.h"
#include "platform/engine/Log.h"

namespace tromo {

using namespace platform;

void RegisterForm::bind(TypeBuilder<RegisterForm>& b) {
    bindFields(b);
    b.TROMO_METHOD(onInputValueChanged).TROMO_METHOD(SignUp);
}

void RegisterForm::onInputValueChanged() {
    const bool acceptable = updateMarks();
    // Calls a copy, so the owner's callback may replace onValueChanged while it runs.
    if (auto report = onValueChanged)
        report(acceptable);
}

void RegisterForm::SignUp() {
    AuthenticationManager* auth = AuthenticationManager::Instance.get();
    if (!auth) {
        Log::error("sign-up: no account manager");
        return;
    }
    auth->Signup(email(), password());
}

} // namespace tromo
