#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/Transform.h"
#include "platform/tween/Tween.h"

namespace tromo::platform {

// Tweens of a transform, linked to it: they end quietly when its object is destroyed. Rotations take
// the shortest arc to the target orientation, so a turn of 360 degrees or more is not a spin.
Tween DOMove(Transform& transform, Vector3 endValue, float duration);
Tween DOLocalMove(Transform& transform, Vector3 endValue, float duration);
Tween DOLocalMoveX(Transform& transform, float endValue, float duration);
Tween DOLocalMoveY(Transform& transform, float endValue, float duration);
Tween DORotate(Transform& transform, Vector3 endEulerAngles, float duration);
Tween DOLocalRotate(Transform& transform, Vector3 endEulerAngles, float duration);
Tween DOLocalRotateQuaternion(Transform& transform, Quaternion endValue, float duration);
Tween DOScale(Transform& transform, float endValue, float duration);
Tween DOScale(Transform& transform, Vector3 endValue, float duration);
Tween DOScaleX(Transform& transform, float endValue, float duration);
Tween DOScaleY(Transform& transform, float endValue, float duration);

// Ends the tweens linked to this transform (not those of its object's other components; for those use
// TweenManager::Kill on the game object). Returns how many.
int DOKill(Transform& transform, bool complete = false);

} // namespace tromo::platform
