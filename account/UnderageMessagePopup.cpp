/*
 * Keeps a single popup on show and ties its close action to the object's destruction. The action
 * arrives in the opening callback, through init, and runs from OnDestroy, so a popup destroyed by
 * its replacement runs its own action too.
 */
#include "account/UnderageMessagePopup.h"

#include "account/SinglePopup.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"

namespace tromo {

using namespace platform;

Ref<GameObject> UnderageMessagePopup::instanceObject;

void UnderageMessagePopup::bind(TypeBuilder<UnderageMessagePopup>& b) {
    bindBase(b);
    b.TROMO_METHOD(onCloseClicked);
}

void UnderageMessagePopup::Create(std::function<void()> closeAction) {
    openSinglePopup("UnderageMessagePopup", instanceObject,
                    [closeAction = std::move(closeAction)](GameObject& object) {
                        if (UnderageMessagePopup* popup = object.GetComponent<UnderageMessagePopup>())
                            popup->init(closeAction);
                    });
}

void UnderageMessagePopup::init(std::function<void()> action) {
    closeAction = std::move(action);
}

void UnderageMessagePopup::onCloseClicked() {
    Close();
}

void UnderageMessagePopup::OnDestroy() {
    forgetSinglePopup(instanceObject, gameObject());
    // Emptied before the call, so the action cannot run twice; an empty action is skipped.
    if (auto action = std::exchange(closeAction, nullptr))
        action();
}

} // namespace tromo
