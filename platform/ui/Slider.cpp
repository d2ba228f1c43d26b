/*
 * Turns pointer positions into a value, and the value into anchors for the fill and handle. A
 * press or drag becomes a fraction in updateDrag and passes through setNormalizedValue to set,
 * which clamps, stores, redraws and then notifies. Enabling and each LateUpdate bring the value
 * and visuals back in line with fields that code may have written directly.
 */
#include "platform/ui/Slider.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiLayout.h"

#include <algorithm>
#include <cmath>

namespace tromo::platform {

float Slider::clampValue(float value) const {
    // std::clamp needs its lower limit first, so the limits are sorted to allow a range whose
    // minValue is the larger.
    float clamped = std::clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers)
        clamped = std::round(clamped);
    return clamped;
}

void Slider::setValue(float value) {
    set(value, Notify::Yes);
}

void Slider::SetValueWithoutNotify(float value) {
    set(value, Notify::No);
}

void Slider::set(float value, Notify notify) {
    const float clamped = clampValue(value);
    // Compared after clamping and rounding, so dragging beyond an end, or from 3.2 to 3.4 with
    // wholeNumbers, raises no event.
    if (clamped == value_)
        return;
    value_ = clamped;
    updateVisuals();
    if (notify == Notify::Yes)
        onValueChanged.invoke(value_);
}

float Slider::normalizedValue() const {
    if (std::abs(maxValue - minValue) < 1e-6f)
        return 0;
    // Also holds for a range that runs downwards: from 10 to 0, a value of 7 gives -3 / -10 = 0.3.
    return Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::setNormalizedValue(float normalized) {
    setValue(Lerp(minValue, maxValue, Clamp01(normalized)));
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    value_ = clampValue(value_); // the range may have come from data after the value
    updateVisuals();
}

void Slider::LateUpdate() {
    Selectable::LateUpdate();
    SetValueWithoutNotify(value_); // keeps the value inside a range that code has changed
    // Needed even if the value stayed the same, because a changed range or direction moves the
    // fill and handle, while set redraws only for a new value.
    updateVisuals();
}

void Slider::updateVisuals() {
    const float t = normalizedValue();
    const int axis = isHorizontal() ? 0 : 1;
    auto component = [axis](Vector2& v) -> float& { return axis == 0 ? v.x : v.y; };
    if (RectTransform* fill = fillRect.get()) {
        auto* image = fill->GetComponent<Image>();
        if (image && image->type == Image::Type::Filled) {
            image->fillAmount = t;
        } else {
            // At t = 0.3 the fill spans 0 to 0.3, or 0.7 to 1 when reversed; the other axis keeps
            // its full span.
            Vector2 anchorMin{0, 0}, anchorMax{1, 1};
            if (isReversed())
                component(anchorMin) = 1 - t;
            else
                component(anchorMax) = t;
            fill->anchorMin = anchorMin;
            fill->anchorMax = anchorMax;
        }
    }
    if (RectTransform* handle = handleRect.get()) {
        Vector2 anchorMin{0, 0}, anchorMax{1, 1};
        // Both anchors meet at one point along the axis, so the handle travels without stretching.
        component(anchorMin) = component(anchorMax) = isReversed() ? 1 - t : t;
        handle->anchorMin = anchorMin;
        handle->anchorMax = anchorMax;
    }
}

void Slider::updateDrag(const PointerEventData& eventData) {
    // The area the value maps onto: the handle's container, else the fill's, else the slider itself.
    const RectTransform* area = nullptr;
    for (const RectTransform* part : {handleRect.get(), fillRect.get()}) {
        if (!area && part && part->gameObject().parent())
            area = part->gameObject().parent()->rectTransform();
    }
    if (!area)
        area = gameObject().rectTransform();
    if (!area)
        return;
    const Rect r = screenRect(*area);
    const float length = isHorizontal() ? r.width : r.height;
    if (length <= 0)
        return;
    // In an area 200 wide starting at 100, a pointer at 150 gives 0.25, or 0.75 when reversed.
    // Positions beyond the ends are clamped in setNormalizedValue.
    float t = isHorizontal() ? (eventData.position.x - r.x) / length : (eventData.position.y - r.y) / length;
    if (isReversed())
        t = 1 - t;
    setNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    Selectable::OnPointerDown(eventData);
    if (IsInteractable())
        updateDrag(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
    if (IsInteractable())
        updateDrag(eventData);
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData) {
    eventData.useDragThreshold = false; // a slider follows the finger from the first movement
}

} // namespace tromo::platform
