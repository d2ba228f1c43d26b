/*
 * Turns an item as the pointer drags and, with IsSpring, lets it coast on after release. A press
 * stops earlier momentum and copies the item's angles, drags turn the item and build up new
 * momentum, and LateUpdate spends that once the pointer is up. A short press that hardly moves
 * also raises OnClick.
 */
#include "input/DragRotate.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"

#include <cmath>

namespace tromo {

using namespace platform;

// One event for all instances, so a listener hears taps on each of them.
Event<PointerEventData&> DragRotate::OnClick;

void DragRotate::bind(TypeBuilder<DragRotate>& b) {
    b.TROMO_FIELD(RefObj).TROMO_FIELD(ItemRotate).TROMO_FIELD(RotateAxis).TROMO_FIELD(RotateSpeed).TROMO_FIELD(MomentumAmount);
    b.TROMO_FIELD(DampenStrength).TROMO_FIELD(IsSpring).TROMO_FIELD(IgnoreTimeScale).TROMO_METHOD(StopMoving);
}

float DragRotate::SpringDampen(float& velocity, float strength, float deltaTime) {
    const float f = 1.0f - strength * 0.001f;
    const int n = static_cast<int>(std::lround(std::min(deltaTime, 1.0f) * 1000.0f));
    const float a = std::pow(f, static_cast<float>(n));
    const float step = velocity * (a - 1.0f) / std::log(f) * 0.06f;
    velocity *= a;
    return step;
}

bool DragRotate::canTake() const {
    return isActiveAndEnabled() && ItemRotate;
}

void DragRotate::OnPointerDown(PointerEventData&) {
    if (!canTake())
        return;
    OnPress(true);
    mTimeStartPress = 0;
}

void DragRotate::OnPointerUp(PointerEventData& eventData) {
    // Read before OnPress clears it; a release whose press was not taken must not count as a tap.
    const bool wasPressed = mPressed;
    OnPress(false);
    if (!wasPressed)
        return;
    const Vector2 moved = eventData.position - eventData.pressPosition;
    // On a screen 1000 wide, a sideways move of 50 or more is no longer a tap.
    const bool tap = mTimeStartPress < 0.3f &&
                     std::fabs(moved.x) < 0.05f * static_cast<float>(Screen::width()) &&
                     std::fabs(moved.y) < 0.05f * static_cast<float>(Screen::height());
    if (tap)
        OnClick.invoke(eventData);
}

void DragRotate::OnPress(bool pressed) {
    if (!pressed) {
        // Momentum is left alone here, as the coasting after release lives on it.
        mPressed = false;
        return;
    }
    if (!canTake())
        return;
    mPressed = true;
    mMomentum = 0;
    // Later turns add to this copy and write it back whole, so angles set elsewhere during the
    // drag are overwritten.
    mNextRotate = ItemRotate->localEulerAngles();
}

void DragRotate::OnDrag(PointerEventData& eventData) {
    OnDrag(eventData.delta);
}

void DragRotate::OnDrag(Vector2 delta) {
    if (!canTake())
        return;
    if (RotateAxis == ERotateAxis::XY) {
        const Vector3 change{-delta.y * RotateSpeed, delta.x * RotateSpeed, 0};
        if (change != Vector3{}) {
            mNextRotate = mNextRotate + change;
            ItemRotate->setLocalEulerAngles(mNextRotate);
        }
        // Turning on two axes never coasts.
        StopMoving();
        return;
    }
    float d = 0;
    if (delta.x != 0 || delta.y != 0) {
        switch (RotateAxis) {
        case ERotateAxis::Y:
            d = -delta.x;
            break;
        case ERotateAxis::X:
            d = -delta.y;
            break;
        default:
            // The larger movement decides, with its sign: (3, -8) gives -8.
            d = std::fabs(delta.x) > std::fabs(delta.y) ? delta.x : delta.y;
            break;
        }
    }
    turn(d * RotateSpeed);
    if (IsSpring) {
        // Adds 67% of the new push: a turn of 10 with MomentumAmount 35 adds about 2.35.
        mMomentum = Lerp(mMomentum, mMomentum + d * RotateSpeed * (MomentumAmount * 0.01f), 0.67f);
        if (mMomentum != 0)
            mShouldMove = true;
    }
}

void DragRotate::turn(float angle) {
    Transform* item = ItemRotate.get();
    if (angle == 0 || !item)
        return;
    // With a pivot the item circles it about the world's up axis, whatever RotateAxis says, and
    // mNextRotate stays as it was.
    if (Transform* pivot = RefObj.get()) {
        const Quaternion spin = Quaternion::AngleAxis(-angle, Vector3::up());
        const Vector3 centre = pivot->position();
        item->setPosition(centre + spin * (item->position() - centre));
        item->setRotation(spin * item->rotation());
        return;
    }
    switch (RotateAxis) {
    case ERotateAxis::X:
        mNextRotate.x += angle;
        break;
    case ERotateAxis::Z:
        mNextRotate.z += angle;
        break;
    default:
        mNextRotate.y += angle;
        break;
    }
    item->setLocalEulerAngles(mNextRotate);
}

bool DragRotate::advanceMomentum(float& momentum, bool pressed, float strength, float deltaTime, float minimum,
                                 float& step) {
    step = 0;
    // Momentum fades under a resting finger without turning the item, so holding still before
    // release shortens the coasting.
    if (pressed) {
        SpringDampen(momentum, strength, deltaTime);
        return std::fabs(momentum) > minimum;
    }
    if (std::fabs(momentum) <= minimum)
        return false;
    step = SpringDampen(momentum, strength, deltaTime);
    return true;
}

void DragRotate::StopMoving() {
    mMomentum = 0;
    mShouldMove = false;
}

void DragRotate::Update() {
    if (mPressed)
        mTimeStartPress += Engine::current().clock().deltaTime;
}

void DragRotate::LateUpdate() {
    if (!mShouldMove)
        return;
    const FrameClock& clock = Engine::current().clock();
    const float dt = IgnoreTimeScale ? clock.unscaledDeltaTime : clock.deltaTime;
    float step = 0;
    if (!advanceMomentum(mMomentum, mPressed, DampenStrength, dt, 0.001f, step))
        StopMoving();
    else if (!mPressed)
        turn(step);
}

} // namespace tromo
