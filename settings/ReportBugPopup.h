#pragma once

#include "app/BasePopup.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

#include <functional>
#include <string>

namespace tromo::platform {
class Button;
class InputField;
} // namespace tromo::platform

namespace tromo {

// A bug report form: a title and a text, sent to the roster API under the signed-in account. At most one
// is open; it stays open after a failed send so that the user can try again.
class ReportBugPopup : public BasePopup {
    TROMO_COMPONENT(ReportBugPopup)
public:
    platform::Ref<platform::Button> sendButton;
    platform::Ref<platform::InputField> nameInput;
    platform::Ref<platform::InputField> messageInput;
    std::function<void()> onCloseCallback;

    static platform::Ref<platform::GameObject> instanceObject;

    // Replaces an open one and hands the new one to `onCompleted`, if given, once it exists.
    static void Create(std::function<void(ReportBugPopup&)> onCompleted);

    void onInputChanged();
    void send();
    platform::Routine reportBug(std::string title, std::string message);

protected:
    void Start() override;
    void OnDestroy() override;
};

} // namespace tromo
