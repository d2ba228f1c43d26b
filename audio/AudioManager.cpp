#include "audio/AudioManager.h"

#include "app/ManagerInstance.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"

namespace tromo {

using namespace platform;

Ref<AudioManager> AudioManager::Instance;

void AudioManager::bind(TypeBuilder<AudioManager>&) {}

void AudioManager::Awake() { claimManagerInstance(Instance, *this); }

namespace {
Routine initialise(Ref<AudioManager> manager, std::function<void()> finishCallback) {
    if (manager->isInitialized) {
        if (finishCallback) finishCallback();
        co_return;
    }
    manager->isInitialized = true;
    if (finishCallback) finishCallback();
    co_await nextFrame();
}
} // namespace

RoutineHandle AudioManager::startInit(std::function<void()> finishCallback) {
    return StartRoutine(initialise(this, std::move(finishCallback)));
}

} // namespace tromo
