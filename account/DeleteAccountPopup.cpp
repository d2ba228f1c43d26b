/*
 * Asks for confirmation and, on yes, hands the deletion to the cancelAccount callback; either
 * answer closes the popup. instanceObject is the shared record of the open popup, passed to
 * openSinglePopup on opening and to forgetSinglePopup on destruction.
 */
#include "account/DeleteAccountPopup.h"

#include "account/SinglePopup.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace tromo {

using namespace platform;

Ref<GameObject> DeleteAccountPopup::instanceObject;
std::function<void()> DeleteAccountPopup::cancelAccount;

void DeleteAccountPopup::bind(TypeBuilder<DeleteAccountPopup>& b) {
    bindBase(b);
    b.TROMO_METHOD(OnYesBtnClick).TROMO_METHOD(OnNoBtnClick);
}

void DeleteAccountPopup::Create() {
    openSinglePopup("DeleteAccountPopup", instanceObject);
}

void DeleteAccountPopup::OnYesBtnClick() {
    if (cancelAccount)
        cancelAccount();
    else
        Log::error("DeleteAccountPopup: nothing to delete the account with");
    // Closes as soon as the callback returns, and also when none was set.
    Close();
}

void DeleteAccountPopup::OnNoBtnClick() {
    Close();
}

void DeleteAccountPopup::OnDestroy() {
    forgetSinglePopup(instanceObject, gameObject());
}

} // namespace tromo
