#include "account/UserNamePopup.h"

#include "account/AuthenticationManager.h"
#include "account/FormFields.h"
#include "account/SinglePopup.h"
#include "app/MessagePopup.h"
#include "app/Utils.h"
#include "app/WaitingPopup.h"
#include "data/Messages.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;

Ref<GameObject> UserNamePopup::shown_;

void UserNamePopup::bind(TypeBuilder<UserNamePopup>& b) {
    bindBase(b);
    b.TROMO_FIELD(title).TROMO_FIELD(usernameField).TROMO_FIELD(closeBtn).TROMO_FIELD(submitButton);
    b.TROMO_METHOD(UsernameValueChanged).TROMO_METHOD(Submit);
}

void UserNamePopup::Create() {
    openSinglePopup("UserNamePopup", shown_);
}

void UserNamePopup::Start() {
    BasePopup::Start();
    const AuthenticationManager* auth = AuthenticationManager::Instance.get();
    const bool hasName = auth && auth->PreferredUsername && !auth->PreferredUsername->empty();
    isRemoveOnBackKey = hasName;
    if (Button* close = closeBtn.get())
        close->gameObject().SetActive(hasName);
    if (Text* t = title.get())
        t->setText(std::string(hasName ? "CHANGE " : "CREATE ") + "YOUR USERNAME");
    UsernameValueChanged();
}

void UserNamePopup::OnDestroy() {
    forgetSinglePopup(shown_, gameObject());
}

void UserNamePopup::UsernameValueChanged() {
    Utils::setButtonInteractable(submitButton.get(), FormFields::isFilled(usernameField), 1, 0.5f);
}

void UserNamePopup::Submit() {
    if (FormFields::isFilled(usernameField))
        StartRoutine(submitRoutine(FormFields::textOf(usernameField)));
}

Routine UserNamePopup::submitRoutine(std::string name) {
    AuthenticationManager* auth = AuthenticationManager::Instance.get();
    if (!auth)
        co_return;
    WaitingPopup::Create("Waiting...");
    const auto updated = auth->UpdatePerferredUsername(std::move(name));
    co_await updated;
    // The routine is this popup's: had it gone meanwhile, the routine would have stopped with it.
    WaitingPopup::close();
    if (!updated.succeeded()) {
        // NOTE: told at once, rather than leaving the waiting indicator to run out after half a minute
        // with a message about signing in; the popup stays open for another try.
        Log::warning("The user name was not changed: " + updated.error());
        MessagePopup::Create(std::string(POPUPTITLE::SORRY), updated.error(), {});
        co_return;
    }
    Close();
}

} // namespace tromo
