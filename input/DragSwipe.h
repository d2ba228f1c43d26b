#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/EventHandlers.h"

namespace tromo {

// Turns drags on this UI object into discrete swipe events, one per SwipeRangeNotify of travel, and
// keeps swiping for a while on the momentum of a flick.
class DragSwipe : public platform::Component,
                  public platform::IPointerDownHandler,
                  public platform::IPointerUpHandler,
                  public platform::IPointerClickHandler,
                  public platform::IDragHandler {
    TROMO_COMPONENT(DragSwipe)
public:
    enum class ESwipeAxis { X = 0, Y = 1 };

    ESwipeAxis SwipeAxis = ESwipeAxis::X;
    float SwipeSpeed = 0.5f;
    float SwipeRangeNotify = 40;
    float MomentumAmount = 10;
    float MinMomentumUpdate = 3;
    float DampenStrength = 6;
    bool IsSpring = true;
    bool IgnoreTimeScale = true;

    platform::Event<> OnSwipeDownLeft;
    platform::Event<> OnSwipeUpRight;
    platform::Event<platform::PointerEventData&> OnClick;

    bool mShouldMove = false;
    bool mPressed = false;
    float mMomentum = 0;
    float mCurrentRange = 0;
    float mTimeStartPress = 0;

    void OnPointerDown(platform::PointerEventData& eventData) override;
    void OnPointerUp(platform::PointerEventData& eventData) override;
    void OnPointerClick(platform::PointerEventData& eventData) override;
    void OnDrag(platform::PointerEventData& eventData) override;
    void OnPress(bool pressed);
    void OnDrag(platform::Vector2 delta);

    // The same damping as DragRotate::SpringDampen.
    static float SpringDampen(float& velocity, float strength, float deltaTime);

protected:
    void Update() override;
    void LateUpdate() override;

private:
    void advance(float amount);
};

} // namespace tromo
