/*
 * Shows a yes/no dialog and tracks the current one in instance. Create closes the dialog on show,
 * then requests a new object and fills it in from a callback once its template has loaded. The
 * buttons run the stored action, if there is one, before closing.
 */
#include "app/ConfirmPopup2.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;

Ref<ConfirmPopup2> ConfirmPopup2::instance;

void ConfirmPopup2::bind(TypeBuilder<ConfirmPopup2>& b) {
    bindBase(b);
    b.TROMO_FIELD(titleTMP).TROMO_FIELD(messageTMP).TROMO_FIELD(warningTMP).TROMO_METHOD(onYesClicked).TROMO_METHOD(onNoClicked);
}

namespace {
void showLine(const Ref<Text>& line, const std::string& text) {
    if (Text* t = line.get()) {
        t->gameObject().SetActive(!text.empty());
        t->setText(text);
    }
}
} // namespace

void ConfirmPopup2::Create(std::string title, std::string message, std::string warn, std::function<void()> yesAction,
                           std::function<void()> noAction) {
    if (ConfirmPopup2* shown = instance.get()) {
        instance = nullptr;
        shown->Close();
    }
    // Captures by copy, since the callback may run after Create has returned.
    GeneralCreate("ConfirmPopup2", [=](GameObject& object) {
        ConfirmPopup2* popup = object.GetComponent<ConfirmPopup2>();
        if (!popup) return;
        // Two calls to Create can both get past the check above before either template arrives;
        // the later callback then closes the dialog that the earlier one put up.
        if (ConfirmPopup2* shown = instance.get()) shown->Close();
        instance = popup;
        popup->yesAction = yesAction;
        popup->noAction = noAction;
        showLine(popup->titleTMP, title);
        if (Text* m = popup->messageTMP.get()) m->setText(message);
        showLine(popup->warningTMP, warn);
    });
}

void ConfirmPopup2::onYesClicked() {
    // Calls a copy, so the function stays alive even if the action replaces or clears yesAction.
    if (auto action = yesAction) action();
    Close();
}

void ConfirmPopup2::onNoClicked() {
    if (auto action = noAction) action();
    Close();
}

} // namespace tromo
