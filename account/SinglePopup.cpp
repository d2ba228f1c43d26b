/*
 * Keeps one popup per reference by destroying the old one before asking for the new.
 */
#include "account/SinglePopup.h"

#include "app/BasePopup.h"
#include "platform/engine/Engine.h"

namespace tromo {

using namespace platform;

void openSinglePopup(std::string key, Ref<GameObject>& open, std::function<void(GameObject&)> onOpen) {
    if (GameObject* shown = open.get()) {
        open = nullptr;
        Engine::current().Destroy(shown);
    }
    // The callback holds open by reference, so that variable must still exist when it runs.
    BasePopup::GeneralCreate(std::move(key), [&open, onOpen = std::move(onOpen)](GameObject& object) {
        // Removes a popup that another call has registered in the meantime.
        if (GameObject* shown = open.get(); shown && shown != &object)
            Engine::current().Destroy(shown);
        open = &object;
        if (onOpen)
            onOpen(object);
    });
}

void forgetSinglePopup(Ref<GameObject>& open, const GameObject& object) {
    if (open.get() == &object)
        open = nullptr;
}

} // namespace tromo
