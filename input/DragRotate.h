#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/EventHandlers.h"

namespace tromo {

// Spins an object by dragging on this UI object, with momentum after the finger lets go. A short tap
// that barely moves raises the shared OnClick.
class DragRotate : public platform::Component,
                   public platform::IPointerDownHandler,
                   public platform::IPointerUpHandler,
                   public platform::IDragHandler {
    TROMO_COMPONENT(DragRotate)
public:
    enum class ERotateAxis { X = 0, Y = 1, Z = 2, XY = 3 };

    platform::Ref<platform::Transform> RefObj;     // optional: turn around this object's position
    platform::Ref<platform::Transform> ItemRotate; // the object turned
    ERotateAxis RotateAxis = ERotateAxis::Y;
    float RotateSpeed = 1.0f;
    float MomentumAmount = 20;
    float DampenStrength = 5;
    bool IsSpring = true;
    bool IgnoreTimeScale = true;

    bool mShouldMove = false;
    bool mPressed = false;
    float mMomentum = 0;
    float mTimeStartPress = 0;
    platform::Vector3 mNextRotate{};

    // Raised by every instance, with the pointer data of the tap.
    static platform::Event<platform::PointerEventData&> OnClick;

    void OnPointerDown(platform::PointerEventData& eventData) override;
    void OnPointerUp(platform::PointerEventData& eventData) override;
    void OnDrag(platform::PointerEventData& eventData) override;
    void OnPress(bool pressed);
    void OnDrag(platform::Vector2 delta);
    void StopMoving();
    bool IsDragRotate() const { return mPressed; }

    // Damps `velocity` for a step of `deltaTime` seconds and returns the distance covered in that step.
    static float SpringDampen(float& velocity, float strength, float deltaTime);
    // One frame of the momentum a drag leaves: while the finger is down it only decays; once it is up,
    // `step` is how far to move this frame. False when the momentum has run out (at most `minimum`).
    static bool advanceMomentum(float& momentum, bool pressed, float strength, float deltaTime, float minimum,
                                float& step);

protected:
    void Update() override;
    void LateUpdate() override;

private:
    bool canTake() const;
    void turn(float angle);
};

} // namespace tromo
