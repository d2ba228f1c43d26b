#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/EventHandlers.h"

#include <functional>

namespace tromo::platform {
class TextMesh;
}

namespace tromo {

// The tile-choice button on a tile, showing how many of the user's tiles the printed design stands for;
// a tap on it calls back.
class ARTTNButton : public platform::Component, public platform::IPointerClickHandler {
    TROMO_COMPONENT(ARTTNButton)
public:
    platform::Ref<platform::TextMesh> numberLabel;
    std::function<void()> onClickCallback;

    void setCount(int count);
    void onChangeUniformBtnClicked();
    void OnPointerClick(platform::PointerEventData& eventData) override;
};

} // namespace tromo
