/*
 * Queues permission requests and answers them from a hook in the engine's completions phase, using
 * the answer set at that moment.
 */
#include "platform/headless/HeadlessDevice.h"

#include "platform/engine/Engine.h"

namespace tromo::platform {

HeadlessDevice::HeadlessDevice() {
    frameHook_ = Engine::current().onPhase(FramePhase::Completions, [this] { deliverAnswers(); });
}

void HeadlessDevice::requestUserPermission(std::string_view permission, std::function<void(PermissionAnswer)> answer) {
    permissionRequests.emplace_back(permission);
    pendingAnswers_.emplace_back(std::string(permission), std::move(answer));
}

void HeadlessDevice::deliverAnswers() {
    // The queue is moved out first, so a callback may request another permission without
    // disturbing this loop; that request waits for the next delivery.
    auto pending = std::move(pendingAnswers_);
    pendingAnswers_.clear();
    for (auto& [permission, answer] : pending) {
        if (permissionAnswer == PermissionAnswer::Granted) grantedPermissions.insert(permission);
        if (answer) answer(permissionAnswer);
    }
}

} // namespace tromo::platform
