/*
 * Adds drag travel, scaled by SwipeSpeed, to a running total and raises a swipe event once the
 * total reaches SwipeRangeNotify in either direction. With IsSpring set, drags also build
 * momentum, which LateUpdate damps and, once the finger is up, feeds through the same advance(). A
 * new press clears both the momentum and the total.
 */
#include "input/DragSwipe.h"

#include "input/DragRotate.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"

#include <cmath>

namespace tromo {

using namespace platform;

void DragSwipe::bind(TypeBuilder<DragSwipe>& b) {
    b.TROMO_FIELD(SwipeAxis)
        .TROMO_FIELD(SwipeSpeed)
        .TROMO_FIELD(SwipeRangeNotify)
        .TROMO_FIELD(MomentumAmount)
        .TROMO_FIELD(MinMomentumUpdate);
    b.TROMO_FIELD(DampenStrength)
        .TROMO_FIELD(IsSpring)
        .TROMO_FIELD(IgnoreTimeScale)
        .TROMO_FIELD(OnSwipeDownLeft)
        .TROMO_FIELD(OnSwipeUpRight);
}

float DragSwipe::SpringDampen(float& velocity, float strength, float deltaTime) {
    return DragRotate::SpringDampen(velocity, strength, deltaTime);
}

void DragSwipe::OnPress(bool pressed) {
    // A release is taken even while the component is disabled, so mPressed cannot stay set.
    if (!pressed) {
        mPressed = false;
        return;
    }
    if (!isActiveAndEnabled())
        return;
    mPressed = true;
    mMomentum = 0;
    mCurrentRange = 0;
}

void DragSwipe::OnPointerDown(PointerEventData&) {
    if (!isActiveAndEnabled())
        return;
    OnPress(true);
    mTimeStartPress = 0;
}

void DragSwipe::OnPointerUp(PointerEventData&) {
    OnPress(false);
}

void DragSwipe::OnPointerClick(PointerEventData& eventData) {
    // Update sums the seconds held, so a press of half a second or more raises no click.
    if (mTimeStartPress < 0.5f)
        OnClick.invoke(eventData);
}

void DragSwipe::OnDrag(PointerEventData& eventData) {
    OnDrag(eventData.delta);
}

void DragSwipe::OnDrag(Vector2 delta) {
    if (!isActiveAndEnabled())
        return;
    float d = 0;
    if (delta.x != 0 || delta.y != 0)
        d = SwipeAxis == ESwipeAxis::Y ? -delta.y : -delta.x;
    advance(d * SwipeSpeed);
    if (IsSpring) {
        // Adds 67% of the scaled movement: with the defaults, d = 10 gives 10 * 0.5 * 0.1 = 0.5,
        // so momentum grows by 0.335.
        mMomentum = Lerp(mMomentum, mMomentum + d * SwipeSpeed * (MomentumAmount * 0.01f), 0.67f);
        if (mMomentum != 0)
            mShouldMove = true;
    }
}

void DragSwipe::advance(float amount) {
    mCurrentRange += amount;
    if (SwipeRangeNotify <= 0)
        return; // no range: no swipes, rather than a division by zero
    // Truncation keeps the sign and drops part ranges: with a range of 40, a total of 50 gives 1
    // and leaves 10, while -30 gives 0 and waits for more travel.
    const auto k = static_cast<int>(std::trunc(mCurrentRange / SwipeRangeNotify));
    if (k == 0)
        return;
    // A handler may destroy this component, so the reference is tested before any member is
    // touched again.
    Ref<DragSwipe> self(this);
    if (k >= 1)
        OnSwipeDownLeft.invoke();
    else
        OnSwipeUpRight.invoke();
    if (!self)
        return;
    mCurrentRange -= SwipeRangeNotify * static_cast<float>(k);
}

void DragSwipe::Update() {
    if (mPressed)
        mTimeStartPress += Engine::current().clock().deltaTime;
}

void DragSwipe::LateUpdate() {
    if (!mShouldMove)
        return;
    const FrameClock& clock = Engine::current().clock();
    const float dt = IgnoreTimeScale ? clock.unscaledDeltaTime : clock.deltaTime;
    float step = 0;
    if (!DragRotate::advanceMomentum(mMomentum, mPressed, DampenStrength, dt, MinMomentumUpdate, step))
        mShouldMove = false;
    else if (!mPressed)
        advance(step);
}

} // namespace tromo
