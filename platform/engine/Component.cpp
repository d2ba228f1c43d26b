/*
 * Carries out a component's side of the engine's bookkeeping. A change of the enabled flag reaches
 * the hooks at once when the object is active and waking is not deferred, and routines go to the
 * engine's scheduler with this component as their owner.
 */
#include "platform/engine/Component.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace tromo::platform {

Component::~Component() {
    // find() gives null once the engine is gone, where current() would assert.
    if (Engine* engine = Engine::find()) engine->unregisterComponent(*this);
}

Transform& Component::transform() const { return gameObject_->transform(); }

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Engine* engine = Engine::find();
    // In these cases just the flag changes; awakenTree reads it when the object wakes.
    if (!engine || !gameObject_ || !gameObject_->activeInHierarchy() || engine->awakeDeferred()) return;
    if (enabled)
        engine->activate(*this);
    else if (enableNotified_) {
        enableNotified_ = false;
        OnDisable();
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return Engine::current().routines().start(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle handle) { Engine::current().routines().stop(handle); }

void Component::StopAllRoutines() { Engine::current().routines().stopAll(this); }

} // namespace tromo::platform
