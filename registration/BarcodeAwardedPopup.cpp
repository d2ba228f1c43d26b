/*
 * Shows an award as a series of pages, keeping one popup in instanceObject at a time. Create()
 * loads the template and hands the texts to init(), which opens page 0, and onNextClicked() moves
 * on through show(), where text, title and buttons are set together. The close action stays with
 * its popup until OnDestroy(), so a replaced popup still runs its own.
 */
#include "registration/BarcodeAwardedPopup.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;

Ref<BarcodeAwardedPopup> BarcodeAwardedPopup::instanceObject;

void BarcodeAwardedPopup::bind(TypeBuilder<BarcodeAwardedPopup>& b) {
    bindBase(b);
    b.TROMO_FIELD(messageText)
        .TROMO_FIELD(titleText)
        .TROMO_FIELD(okButtonObject)
        .TROMO_FIELD(nextButtonObject)
        .TROMO_FIELD(titleColor)
        .TROMO_METHOD(onNextClicked)
        .TROMO_METHOD(onCloseClicked);
}

void BarcodeAwardedPopup::Create(std::vector<std::string> titles, std::vector<std::string> messages,
                                 std::function<void()> closeAction,
                                 std::function<void(BarcodeAwardedPopup&)> onCompleted) {
    if (messages.empty()) {
        if (closeAction)
            closeAction();
        return;
    }
    // Clearing the reference before Close() means instanceObject does not name a closing popup
    // while the new template loads.
    if (BarcodeAwardedPopup* shown = instanceObject.get()) {
        instanceObject = nullptr;
        shown->Close();
    }
    // The lambda is mutable so that the captured lists and actions can be moved on into the popup,
    // which makes it good for one run only.
    GeneralCreate("BarcodeAwardedPopup", [titles = std::move(titles), messages = std::move(messages),
                                          closeAction = std::move(closeAction),
                                          onCompleted = std::move(onCompleted)](GameObject& object) mutable {
        BarcodeAwardedPopup* popup = object.GetComponent<BarcodeAwardedPopup>();
        if (!popup)
            return;
        // Another award may have been opened while this template was still loading.
        if (BarcodeAwardedPopup* shown = instanceObject.get(); shown && shown != popup)
            shown->Close();
        instanceObject = popup;
        popup->init(std::move(titles), std::move(messages), std::move(closeAction));
        if (onCompleted)
            onCompleted(*popup);
    });
}

void BarcodeAwardedPopup::init(std::vector<std::string> newTitles, std::vector<std::string> newMessages,
                               std::function<void()> action) {
    titles = std::move(newTitles);
    messages = std::move(newMessages);
    // Needs both lists in place, since show() reads its page from the members.
    show(0);
    closeAction = std::move(action);
}

void BarcodeAwardedPopup::setTitle(const std::string& t, Color TitleColor) {
    if (Text* title = titleText.get()) {
        title->setText(t);
        title->color = TitleColor;
        title->gameObject().SetActive(true);
    }
}

// With three messages `last` is 2, so pages 0 and 1 offer next and page 2 offers OK. A title list
// shorter than the messages leaves the previous title standing.
void BarcodeAwardedPopup::show(int index) {
    messageIndex = index;
    const auto within = [index](const std::vector<std::string>& list) {
        return index >= 0 && static_cast<std::size_t>(index) < list.size();
    };
    if (Text* message = messageText.get(); message && within(messages))
        message->setText(messages[static_cast<std::size_t>(index)]);
    if (within(titles))
        setTitle(titles[static_cast<std::size_t>(index)], titleColor);
    const int last = static_cast<int>(messages.size()) - 1;
    if (GameObject* next = nextButtonObject.get())
        next->SetActive(index < last);
    if (GameObject* ok = okButtonObject.get())
        ok->SetActive(index == last);
}

void BarcodeAwardedPopup::onNextClicked() {
    show(messageIndex + 1);
}

void BarcodeAwardedPopup::onCloseClicked() {
    Close();
}

void BarcodeAwardedPopup::OnDestroy() {
    // A replaced popup may be destroyed after its successor has registered, so only the registered
    // one clears the reference.
    if (instanceObject.get() == this)
        instanceObject = nullptr;
    // Emptying the member before the call keeps the action from running a second time.
    if (auto action = std::exchange(closeAction, nullptr))
        action();
}

} // namespace tromo
