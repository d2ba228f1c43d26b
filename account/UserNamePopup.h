#pragma once

#include "app/BasePopup.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

#include <string>

namespace tromo::platform {
class Button;
class InputField;
class Text;
} // namespace tromo::platform

namespace tromo {

// Creates or changes the account's public user name. An account without one must choose it: the popup
// then has no close button and the back key leaves it open.
class UserNamePopup : public BasePopup {
    TROMO_COMPONENT(UserNamePopup)
public:
    platform::Ref<platform::Text> title;
    platform::Ref<platform::InputField> usernameField;
    platform::Ref<platform::Button> closeBtn;
    platform::Ref<platform::Button> submitButton;

    // Replaces an open user-name popup with a new one.
    static void Create();

    void UsernameValueChanged();
    void Submit();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    platform::Routine submitRoutine(std::string name);

    static platform::Ref<platform::GameObject> shown_;
};

} // namespace tromo
