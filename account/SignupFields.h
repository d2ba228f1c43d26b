#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/InputField.h"

#include <string>
#include <string_view>

namespace tromo {

// The e-mail, password and repeated-password fields of a sign-up form, each with a mark beside it that
// is shown while the field is acceptable. The forms built on it differ only in what they do with the
// result.
class SignupFields : public platform::Component {
public:
    platform::Ref<platform::InputField> emailInputField;
    platform::Ref<platform::GameObject> emailActiveObject;
    platform::Ref<platform::InputField> passwordInputField;
    platform::Ref<platform::GameObject> passwordActiveObject;
    platform::Ref<platform::InputField> re_passwordInputField;
    platform::Ref<platform::GameObject> re_passwordActiveObject;

    static constexpr std::string_view PasswordMismatchText = "Password not match, please re-enter.";

    std::string email() const;
    std::string password() const;
    // The password is non-empty and the repeated one equals it exactly, character for character (letter case
    // counts).
    bool IsPasswordMatched() const;
    // Checks all three fields, also after one has failed, and turns the placeholder of each empty one red.
    bool checkValidation();
    // Empties the repeated-password field and says in its placeholder, in red, that the two differ.
    void WarnPasswordMissMatched();

protected:
    // Shows each mark while its field is acceptable; true when all three are shown.
    bool updateMarks();

    template <class T> static void bindFields(platform::TypeBuilder<T>& b) {
        b.field("emailInputField", &SignupFields::emailInputField)
            .field("emailActiveObject", &SignupFields::emailActiveObject)
            .field("passwordInputField", &SignupFields::passwordInputField)
            .field("passwordActiveObject", &SignupFields::passwordActiveObject)
            .field("re_passwordInputField", &SignupFields::re_passwordInputField)
            .field("re_passwordActiveObject", &SignupFields::re_passwordActiveObject);
    }
};

} // namespace tromo
