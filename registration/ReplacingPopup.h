#pragma once

#include "app/BasePopup.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

#include <string>
#include <utility>

namespace tromo {

// Opens a popup of type T from the template `key`, replacing the one `shown` holds (at most one of a kind
// is shown), and hands the new one to `init` once it exists. Should a second request come while the
// template is still on its way, the latest to arrive is the one that stays.
template <class T, class Init>
platform::RoutineHandle openReplacing(std::string key, platform::Ref<T>& shown, Init init) {
    if (T* current = shown.get()) {
        shown = nullptr;
        current->Close();
    }
    return BasePopup::GeneralCreate(std::move(key),
                                    [&shown, init = std::move(init)](platform::GameObject& object) mutable {
                                        T* popup = object.GetComponent<T>();
                                        if (!popup)
                                            return;
                                        if (T* current = shown.get(); current && current != popup)
                                            current->Close();
                                        shown = popup;
                                        init(*popup);
                                    });
}

} // namespace tromo
