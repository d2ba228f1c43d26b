#pragma once

#include "platform/engine/Event.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/Selectable.h"

namespace tromo::platform {

// A value between minValue and maxValue, shown by a fill and a handle and set by pressing or dragging
// along it.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
    TROMO_COMPONENT(Slider)
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;
    // The fill's far anchor and the handle's anchors follow the normalised value along the direction.
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Event<float> onValueChanged;

    float value() const { return value_; }
    // Clamped to the range (and rounded with wholeNumbers); notifies when the value changes.
    void setValue(float value);
    void SetValueWithoutNotify(float value);
    // Where the value sits in the range, 0 to 1.
    float normalizedValue() const;
    void setNormalizedValue(float normalized);

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    float clampValue(float value) const;
    void set(float value, Notify notify);
    void updateVisuals();
    void updateDrag(const PointerEventData& eventData);
    bool isHorizontal() const {
        return direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    }
    bool isReversed() const {
        return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    }

    float value_ = 0;
};

} // namespace tromo::platform
