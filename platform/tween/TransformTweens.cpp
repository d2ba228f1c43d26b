/*
 * Builds tweens that animate a transform's position, rotation or scale. A getter and a setter
 * around the transform's address go to Tween::To, and linked then ties the resulting handle to the
 * same transform. The getter is not called here: the start value is read when the tween first
 * runs, so changes made to the transform before that still count. DOKill finds the tweens again
 * through that link.
 */
#include "platform/tween/TransformTweens.h"

#include "platform/tween/TweenManager.h"

namespace tromo::platform {
namespace {

// The lambdas hold the transform by address; the link ends the tween before the address goes stale.
Tween linked(Tween tween, Transform& transform) {
    // SetLink returns a reference to the parameter, so the caller gets a copy of the handle
    // sharing the same tween. A null handle, as when no engine runs, passes through unchanged.
    return tween.SetLink(Ref<Object>(&transform));
}

} // namespace

Tween DOMove(Transform& transform, Vector3 endValue, float duration) {
    Transform* t = &transform;
    return linked(
        Tween::To([t] { return t->position(); }, [t](Vector3 v) { t->setPosition(v); }, endValue, duration),
        transform);
}

Tween DOLocalMove(Transform& transform, Vector3 endValue, float duration) {
    Transform* t = &transform;
    return linked(Tween::To([t] { return t->localPosition; }, [t](Vector3 v) { t->localPosition = v; },
                            endValue, duration),
                  transform);
}

Tween DOLocalMoveX(Transform& transform, float endValue, float duration) {
    Transform* t = &transform;
    // Reads and writes x alone, so a tween of y can run beside it. DOLocalMove writes the whole
    // vector and would overwrite both.
    return linked(Tween::To([t] { return t->localPosition.x; }, [t](float v) { t->localPosition.x = v; },
                            endValue, duration),
                  transform);
}

Tween DOLocalMoveY(Transform& transform, float endValue, float duration) {
    Transform* t = &transform;
    return linked(Tween::To([t] { return t->localPosition.y; }, [t](float v) { t->localPosition.y = v; },
                            endValue, duration),
                  transform);
}

Tween DORotate(Transform& transform, Vector3 endEulerAngles, float duration) {
    Transform* t = &transform;
    // The angles become one orientation here, so the path by which they were reached is lost: from
    // no rotation, 270 degrees about an axis turns 90 degrees the other way.
    return linked(Tween::To([t] { return t->rotation(); }, [t](Quaternion q) { t->setRotation(q); },
                            Quaternion::Euler(endEulerAngles), duration),
                  transform);
}

Tween DOLocalRotate(Transform& transform, Vector3 endEulerAngles, float duration) {
    return DOLocalRotateQuaternion(transform, Quaternion::Euler(endEulerAngles), duration);
}

Tween DOLocalRotateQuaternion(Transform& transform, Quaternion endValue, float duration) {
    Transform* t = &transform;
    return linked(Tween::To([t] { return t->localRotation; }, [t](Quaternion q) { t->localRotation = q; },
                            endValue, duration),
                  transform);
}

Tween DOScale(Transform& transform, float endValue, float duration) {
    // One factor becomes the same target on three axes, but each axis starts from its own current
    // scale: (1, 3, 1) with 2 grows x and z while y shrinks.
    return DOScale(transform, Vector3{endValue, endValue, endValue}, duration);
}

Tween DOScale(Transform& transform, Vector3 endValue, float duration) {
    Transform* t = &transform;
    return linked(
        Tween::To([t] { return t->localScale; }, [t](Vector3 v) { t->localScale = v; }, endValue, duration),
        transform);
}

Tween DOScaleX(Transform& transform, float endValue, float duration) {
    Transform* t = &transform;
    return linked(
        Tween::To([t] { return t->localScale.x; }, [t](float v) { t->localScale.x = v; }, endValue, duration),
        transform);
}

Tween DOScaleY(Transform& transform, float endValue, float duration) {
    Transform* t = &transform;
    return linked(
        Tween::To([t] { return t->localScale.y; }, [t](float v) { t->localScale.y = v; }, endValue, duration),
        transform);
}

int DOKill(Transform& transform, bool complete) {
    return TweenManager::Kill(transform, complete);
}

} // namespace tromo::platform
