/*
 * Turns the Escape key into at most one back action per press. Update arms startEscape when the
 * key goes down, and a later frame with the key held calls act(). That tries its targets in a
 * fixed order and stops at the first that applies: an additive scene, a popup, the download popup,
 * the exit question, then a plain Pop.
 */
#include "app/BackKeyController.h"

#include "app/BasePopup.h"
#include "app/ConfirmPopup2.h"
#include "app/SceneMgr.h"
#include "app/Utils.h"
#include "data/Definitions.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Input.h"

namespace tromo {

using namespace platform;

Ref<BackKeyController> BackKeyController::Instance;
std::function<GameObject*()> BackKeyController::downloaderPopupObject;

void BackKeyController::bind(TypeBuilder<BackKeyController>&) {}

void BackKeyController::Start() { Instance = this; }

void BackKeyController::OnDestroy() {
    // Clears the slot only if it still names this object, so destroying an older controller does
    // not unregister a newer one.
    if (Instance.get() == this) Instance = nullptr;
}

void BackKeyController::Update() {
    Scene* active = Engine::current().activeScene();
    const std::string activeName = active ? active->name() : std::string();
    if (activeName == SCREENS::INITIAL_LOADING || activeName == SCREENS::INTRO) return;
    if (!startEscape) {
        // Armed in the frame the key goes down; the action waits for a later frame with the key held.
        if (Input::GetKeyDown(KeyCode::Escape)) startEscape = true;
        return;
    }
    if (Input::GetKey(KeyCode::Escape)) act();
}

void BackKeyController::act() {
    Ref<BackKeyController> self(this);
    OnBackeyPressed.invoke();
    // A listener may have destroyed this controller, so the reference is tested before any member
    // is touched again.
    if (!self) return;
    startEscape = false;
    SceneMgr* scenes = SceneMgr::instance.get();
    if (scenes && !scenes->AdditiveScenes.empty()) {
        scenes->Pop();
        return;
    }
    if (Utils::hasPopup()) {
        BasePopup* popup = Engine::current().FindObjectOfType<BasePopup>();
        if (popup && popup->isRemoveOnBackKey) Engine::current().Destroy(&popup->gameObject());
        // A popup that refuses the back key still uses up the press, so the scene beneath it is
        // not popped.
        return;
    }
    GameObject* downloaderPopup = downloaderPopupObject ? downloaderPopupObject() : nullptr;
    // Going further needs a download popup object that exists and is hidden; a visible or missing
    // one ends the press here.
    if (!downloaderPopup || downloaderPopup->activeInHierarchy()) return;
    Scene* active = Engine::current().activeScene();
    const std::string activeName = active ? active->name() : std::string();
    if (activeName == SCREENS::HOME || activeName == SCREENS::LOGIN) {
        // The empty warning hides that line, and the null action makes "no" just close the dialog.
        ConfirmPopup2::Create("EXIT", "Do you want to exit?", "", [] { Utils::quitApp(); }, nullptr);
        return;
    }
    if (scenes) scenes->Pop();
}

} // namespace tromo
