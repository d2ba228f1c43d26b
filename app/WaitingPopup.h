#pragma once

#include <string>

#include "app/BasePopup.h"
#include "platform/engine/Ref.h"

namespace tromo::platform {
class Text;
}

namespace tromo {

// The one "please wait" indicator of long operations. The back key never closes it; after 30 seconds it
// gives up, tells the user and offers the way home.
class WaitingPopup : public BasePopup {
    TROMO_COMPONENT(WaitingPopup)
public:
    WaitingPopup() { isRemoveOnBackKey = false; }

    platform::Ref<platform::Text> uiText;
    float timeOut = 30;
    bool isTimeOut = false;

    static platform::Ref<WaitingPopup> Instance;

    static void Create(std::string text);
    static void close();

protected:
    void Update() override;

private:
    // The creation still waiting for its template; close() cancels it.
    static platform::RoutineHandle pendingCreation;
};

} // namespace tromo
