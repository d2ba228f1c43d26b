/*
 * Shows one wait indicator and runs down its timer. Create first closes whatever is shown or still
 * being created; `pendingCreation` stands for the new popup until its template arrives, and
 * `Instance` from then on. When the time is up, Update replaces the indicator with a message whose
 * close action leads home.
 */
#include "app/WaitingPopup.h"

#include "app/MessagePopup.h"
#include "app/SceneMgr.h"
#include "data/Messages.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;

Ref<WaitingPopup> WaitingPopup::Instance;
RoutineHandle WaitingPopup::pendingCreation;

void WaitingPopup::bind(TypeBuilder<WaitingPopup>& b) {
    bindBase(b);
    b.TROMO_FIELD(uiText).TROMO_FIELD(timeOut);
}

void WaitingPopup::Create(std::string text) {
    close();
    pendingCreation = GeneralCreate("WaitingPopup", [text = std::move(text)](GameObject& object) {
        // The creation has arrived, so close() must no longer try to stop it.
        pendingCreation = {};
        WaitingPopup* popup = object.GetComponent<WaitingPopup>();
        if (!popup) return;
        Instance = popup;
        if (Text* t = popup->uiText.get()) t->setText(text);
    });
}

void WaitingPopup::close() {
    if (pendingCreation) {
        if (Engine* engine = Engine::find()) engine->routines().stop(pendingCreation);
        pendingCreation = {};
    }
    if (WaitingPopup* shown = Instance.get()) {
        Instance = nullptr;
        DestroyPopup(shown);
    }
}

void WaitingPopup::Update() {
    timeOut -= Time::deltaTime();
    if (timeOut > 0 || isTimeOut) return;
    // Keeps later updates from raising a second message before the object is gone.
    isTimeOut = true;
    // A popup that is no longer `Instance` must not close its successor.
    if (Instance.get() == this) close();
    MessagePopup::Create(std::string(POPUPTITLE::SORRY),
                         "Please login to your account\nand check your connection to submit.",
                         [] { if (SceneMgr* mgr = SceneMgr::instance.get()) mgr->home(); });
    DestroyPopup(this);
}

} // namespace tromo
