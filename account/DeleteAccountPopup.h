#pragma once

#include "app/BasePopup.h"
#include "platform/engine/Ref.h"

#include <functional>

namespace tromo {

// Asks before the account is deleted.
class DeleteAccountPopup : public BasePopup {
    TROMO_COMPONENT(DeleteAccountPopup)
public:
    static platform::Ref<platform::GameObject> instanceObject;
    // Starts the account's deletion: filled by the roster client, which sends the request and signs
    // the user out once the roster API has deleted the account (it sits above this folder).
    static std::function<void()> cancelAccount;

    // Replaces an open one.
    static void Create();
    void OnYesBtnClick();
    void OnNoBtnClick();

protected:
    void OnDestroy() override;
};

} // namespace tromo
