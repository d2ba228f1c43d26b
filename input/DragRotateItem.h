#pragma once

#include "input/DragRotate.h"

namespace tromo {

// Sits on a child of the spun object and hands its presses and drags to the DragRotate above it, so
// that dragging on any part of the object spins it.
class DragRotateItem : public platform::Component,
                       public platform::IPointerDownHandler,
                       public platform::IPointerUpHandler,
                       public platform::IDragHandler {
    TROMO_COMPONENT(DragRotateItem)
public:
    platform::Ref<DragRotate> DragRotateObj;

    platform::Ref<platform::Transform> mTrans;
    platform::Ref<DragRotate> mDrag;
    bool mAutoFind = false;
    bool mStarted = false;

    void OnPress(bool pressed);
    void OnDrag(platform::Vector2 delta);
    void OnPointerDown(platform::PointerEventData& eventData) override;
    void OnPointerUp(platform::PointerEventData& eventData) override;
    void OnDrag(platform::PointerEventData& eventData) override;

protected:
    void Start() override;
    void OnEnable() override;

private:
    void find();
};

} // namespace tromo
