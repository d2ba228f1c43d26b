#include "app/MessagePopup.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;

Ref<MessagePopup> MessagePopup::instanceObject;

void MessagePopup::bind(TypeBuilder<MessagePopup>& b) {
    bindBase(b);
    b.TROMO_FIELD(titleText).TROMO_FIELD(messageText);
}

namespace {
// Replacing a popup runs its close action at once, not when its object goes at the end of the frame.
void replaceShown() {
    if (MessagePopup* shown = MessagePopup::instanceObject.get()) {
        MessagePopup::instanceObject = nullptr;
        shown->Close();
        if (auto action = std::exchange(shown->closeAction, nullptr)) action();
    }
}
} // namespace

void MessagePopup::Create(std::string title, std::string message, std::function<void()> closeAction) {
    replaceShown();
    GeneralCreate("MessagePopup", [title = std::move(title), message = std::move(message),
                                   closeAction = std::move(closeAction)](GameObject& object) mutable {
        MessagePopup* popup = object.GetComponent<MessagePopup>();
        if (!popup) return;
        // Another request may have been answered while this template was still loading.
        replaceShown();
        popup->closeAction = std::move(closeAction);
        instanceObject = popup;
        popup->show(title, message);
    });
}

void MessagePopup::show(const std::string& title, const std::string& message) {
    if (Text* titleLine = titleText.get()) {
        titleLine->gameObject().SetActive(!title.empty());
        titleLine->setText(title);
    }
    if (Text* body = messageText.get()) body->setText(message);
}

void MessagePopup::OnDestroy() {
    if (instanceObject.get() == this) instanceObject = nullptr;
    if (auto action = std::exchange(closeAction, nullptr)) action();
}

} // namespace tromo
