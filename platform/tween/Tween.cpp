/*
 * Implements the Tween handle as a thin layer over a shared TweenCore. The To overloads build a
 * typed tweener and hand it to the engine through adopt; the setters then write settings straight
 * into the core, which reads them as it steps. Setters return the handle itself so that calls can
 * be chained, and a null core makes them do nothing. Calls that would upset a sequence's timing
 * check nested() first.
 */
#include "platform/tween/Tween.h"

#include "platform/engine/Log.h"
#include "platform/tween/TweenCore.h"
#include "platform/tween/Tweener.h"

#include <algorithm>

namespace tromo::platform {
namespace {

template <class T>
std::shared_ptr<detail::TweenCore> makeTweener(std::function<T()> getter, std::function<void(T)> setter,
                                               T end, float duration) {
    // Calling an empty std::function throws, so a missing one is turned away here and the caller
    // gets a null handle.
    if (!getter || !setter) {
        Log::warning("Tween::To needs both a getter and a setter");
        return nullptr;
    }
    // A negative or NaN duration becomes 0, which finishes on its first update unless it loops for
    // ever.
    auto core = std::make_shared<detail::Tweener<T>>(std::move(getter), std::move(setter), end,
                                                     std::max(0.0, static_cast<double>(duration)));
    // Copied at creation, so changing the default later leaves existing tweens as they are.
    core->ease = TweenDefaults::ease;
    if (!detail::adopt(core)) {
        Log::warning("Tween::To called with no engine running");
        return nullptr;
    }
    return core;
}

// An empty function becomes a null pointer, which invoke skips, so passing nullptr to OnUpdate and
// the like removes the callback.
detail::TweenCore::Callback wrap(std::function<void()> callback) {
    if (!callback)
        return nullptr;
    return std::make_shared<const std::function<void()>>(std::move(callback));
}

} // namespace

Tween Tween::To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                float duration) {
    return Tween(makeTweener(std::move(getter), std::move(setter), endValue, duration));
}

Tween Tween::To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 endValue,
                float duration) {
    return Tween(makeTweener(std::move(getter), std::move(setter), endValue, duration));
}

Tween Tween::To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 endValue,
                float duration) {
    return Tween(makeTweener(std::move(getter), std::move(setter), endValue, duration));
}

Tween Tween::To(std::function<Color()> getter, std::function<void(Color)> setter, Color endValue,
                float duration) {
    return Tween(makeTweener(std::move(getter), std::move(setter), endValue, duration));
}

Tween Tween::To(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter,
                Quaternion endValue, float duration) {
    return Tween(makeTweener(std::move(getter), std::move(setter), endValue, duration));
}

Tween& Tween::SetEase(Ease ease) {
    if (core_) {
        core_->ease = ease;
        // An overshoot given for an earlier ease must not carry over to this one.
        core_->overshoot.reset();
    }
    return *this;
}

Tween& Tween::SetEase(Ease ease, float overshoot) {
    if (core_) {
        core_->ease = ease;
        core_->overshoot = overshoot;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (!core_)
        return *this;
    // started() turns true only when the delay has run out, so the delay can still be changed
    // while the tween is waiting.
    if (core_->nested() || core_->started()) {
        Log::warning("SetDelay ignored: the tween has started or sits in a sequence");
        return *this;
    }
    core_->delay = std::max(0.0, static_cast<double>(seconds));
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
    if (!core_)
        return *this;
    if (core_->nested()) {
        Log::warning("SetLoops ignored: the tween sits in a sequence");
        return *this;
    }
    // Negative counts fold to -1 and 0 becomes 1: -5 gives -1, 0 gives 1, 3 stays 3. The stepping
    // code relies on the count never being 0.
    core_->loops = count < 0 ? -1 : std::max(count, 1);
    core_->loopType = type;
    return *this;
}

Tween& Tween::SetUpdate(UpdateMode mode) {
    if (core_)
        core_->updateMode = mode;
    return *this;
}

Tween& Tween::SetLink(Ref<Object> target) {
    if (core_)
        core_->setLink(target);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    // An ended tween takes no new callback: one that holds this handle could form again the
    // ownership cycle that release() breaks.
    if (core_ && core_->alive())
        core_->onComplete = wrap(std::move(callback));
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (core_ && core_->alive())
        core_->onUpdate = wrap(std::move(callback));
    return *this;
}

Tween& Tween::OnKill(std::function<void()> callback) {
    if (core_ && core_->alive())
        core_->onKill = wrap(std::move(callback));
    return *this;
}

void Tween::Complete() {
    if (core_)
        core_->requestComplete();
}

void Tween::Kill(bool complete) {
    if (!core_)
        return;
    // Inside a sequence requestComplete would refuse and leave the tween alive, so there it is
    // killed where it stands, even with `complete` set.
    if (complete && !core_->nested()) {
        core_->requestComplete();
    } else {
        core_->kill();
    }
}

void Tween::Pause() {
    // A nested tween follows its sequence's playing state and seek never looks at paused_, so the
    // flag is left alone.
    if (core_ && !core_->nested())
        core_->setPaused(true);
}

void Tween::Play() {
    if (core_ && !core_->nested())
        core_->setPaused(false);
}

bool Tween::isActive() const {
    return core_ && core_->alive();
}
bool Tween::isPlaying() const {
    return core_ && core_->playing();
}
bool Tween::isComplete() const {
    return core_ && core_->complete();
}
float Tween::Duration() const {
    return core_ ? static_cast<float>(core_->fullDuration()) : 0.0f;
}
float Tween::Elapsed() const {
    return core_ ? static_cast<float>(core_->elapsed()) : 0.0f;
}

} // namespace tromo::platform
