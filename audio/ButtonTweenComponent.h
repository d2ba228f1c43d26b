#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Sequence.h"
#include "platform/ui/EventHandlers.h"

namespace tromo {

// A button's press animation and click sound: pressed, it shrinks about its centre; released (or left by
// the pointer while pressed), it springs a little past full size and settles back.
class ButtonTweenComponent : public platform::Component,
                             public platform::IPointerDownHandler,
                             public platform::IPointerUpHandler,
                             public platform::IPointerClickHandler {
    TROMO_COMPONENT(ButtonTweenComponent)
public:
    enum class SFX { TAB = 0, PUSH = 1, POP = 2 };

    platform::Vector3 VectorScaleDown{0.95f, 0.95f, 0.95f};
    float TimeScaleDown = 0.05f;
    platform::Ease EaseDown = platform::Ease::InFlash;
    platform::Vector3 VectorScaleUp{1.05f, 1.05f, 1.05f};
    float TimeScaleUp = 0.05f;
    platform::Ease EaseUp = platform::Ease::OutSine;
    float TimeScaleNormal = 0.1f;
    platform::Ease EaseNormal = platform::Ease::InSine;
    bool m_IsPointDown = false;
    platform::Vector2 m_LastPivot{0.5f, 0.5f};
    platform::Sequence _curSequence;
    SFX sfx = SFX::TAB;

    void OnPointerDown(platform::PointerEventData& eventData) override;
    void OnPointerUp(platform::PointerEventData& eventData) override;
    void OnPointerClick(platform::PointerEventData& eventData) override;
    // The pointer left the object: the same as a release while pressed.
    void OnPointerExit();

protected:
    void Update() override;
    void OnDestroy() override;

    template <class T> static void bindFields(platform::TypeBuilder<T>& b);

private:
    void release();

    int pressPointer_ = 0;
};

// Moves the pivot of a UI object without moving what is drawn: its edges stay where they are.
void setPivotKeepingEdges(platform::RectTransform& rect, platform::Vector2 pivot);

template <class T> void ButtonTweenComponent::bindFields(platform::TypeBuilder<T>& b) {
    b.field("VectorScaleDown", &T::VectorScaleDown)
        .field("TimeScaleDown", &T::TimeScaleDown)
        .field("EaseDown", &T::EaseDown)
        .field("VectorScaleUp", &T::VectorScaleUp)
        .field("TimeScaleUp", &T::TimeScaleUp)
        .field("EaseUp", &T::EaseUp)
        .field("TimeScaleNormal", &T::TimeScaleNormal)
        .field("EaseNormal", &T::EaseNormal)
        .field("sfx", &T::sfx);
}

} // namespace tromo
