/*
 * Judges the three fields in two ways: updateMarks only shows or hides the marks, while
 * checkValidation and WarnPasswordMissMatched write into the fields' placeholders to tell the user
 * what is wrong.
 */
#include "account/SignupFields.h"

#include "account/FormFields.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;

std::string SignupFields::email() const {
    return FormFields::textOf(emailInputField);
}

std::string SignupFields::password() const {
    return FormFields::textOf(passwordInputField);
}

bool SignupFields::IsPasswordMatched() const {
    const std::string typed = password();
    // Two empty fields are equal but do not count as a match.
    return !typed.empty() && typed == FormFields::textOf(re_passwordInputField);
}

bool SignupFields::checkValidation() {
    bool valid = true;
    for (const Ref<InputField>* field : {&emailInputField, &passwordInputField, &re_passwordInputField}) {
        const InputField* input = field->get();
        // requireFilled stands left of && so that it runs for every field; the other way round,
        // the first empty one would keep the rest from being marked.
        valid = FormFields::requireFilled(*field, input ? input->placeholder.get() : nullptr) && valid;
    }
    return valid;
}

void SignupFields::WarnPasswordMissMatched() {
    InputField* repeated = re_passwordInputField.get();
    if (!repeated)
        return;
    // A placeholder is seen only while its field is empty.
    repeated->setText({});
    if (Graphic* placeholder = repeated->placeholder.get()) {
        placeholder->color = FormFields::kMissingColor;
        if (auto* line = dynamic_cast<Text*>(placeholder))
            line->setText(std::string(PasswordMismatchText));
    }
}

bool SignupFields::updateMarks() {
    // Each result is stored first, since && on the calls themselves could skip a mark.
    const bool passwordShown =
        FormFields::showMark(passwordActiveObject, FormFields::isFilled(passwordInputField));
    const bool repeatedShown = FormFields::showMark(re_passwordActiveObject, IsPasswordMatched());
    const bool emailShown = FormFields::showMark(emailActiveObject, FormFields::isFilled(emailInputField));
    return passwordShown && repeatedShown && emailShown;
}

} // namespace tromo
