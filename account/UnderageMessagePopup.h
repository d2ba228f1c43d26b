#pragma once

#include "app/BasePopup.h"
#include "platform/engine/Ref.h"

#include <functional>

namespace tromo {

// Tells a user under age that the app is not for them. Its close action runs when it goes, however it
// goes: the age gate gives it the end of the app.
class UnderageMessagePopup : public BasePopup {
    TROMO_COMPONENT(UnderageMessagePopup)
public:
    static platform::Ref<platform::GameObject> instanceObject;
    std::function<void()> closeAction;

    // Replaces an open one.
    static void Create(std::function<void()> closeAction);
    void init(std::function<void()> action);
    void onCloseClicked();

protected:
    void OnDestroy() override;
};

} // namespace tromo
