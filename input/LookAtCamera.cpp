/*
 * Hands this transform and the main camera's to Utils::TweenRotateToTarget on each Update,
 * skipping frames without a main camera.
 */
#include "input/LookAtCamera.h"

#include "app/Utils.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"

namespace tromo {

using namespace platform;

void LookAtCamera::bind(TypeBuilder<LookAtCamera>&) {}

void LookAtCamera::Update() {
    if (Camera* camera = Camera::main())
        Utils::TweenRotateToTarget(transform(), camera->transform(), 0);
}

} // namespace tromo
