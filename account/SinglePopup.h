#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

#include <functional>
#include <string>

namespace tromo {

// Opens the popup whose template is `key` in place of the one `open` holds (destroyed at once, and again
// if another was opened while this template loaded), records the new one in `open` and hands it to
// `onOpen`. The account's popups are one of a kind this way. `open` is a static of the popup's class.
void openSinglePopup(std::string key, platform::Ref<platform::GameObject>& open,
                     std::function<void(platform::GameObject&)> onOpen = {});

// Forgets the popup in `open` if it is this object: for OnDestroy.
void forgetSinglePopup(platform::Ref<platform::GameObject>& open, const platform::GameObject& object);

} // namespace tromo
