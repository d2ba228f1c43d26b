#pragma once

#include "platform/tween/Tween.h"

#include <functional>

namespace tromo::platform {

namespace detail {
class SequenceCore;
}

// A timeline of tweens, waits and callbacks, itself a tween: it loops, eases (its timeline, linear by
// default), completes and is killed like one. A tween added to a sequence belongs to it from then on:
// the manager no longer drives it, and its start value is read when the timeline first reaches it.
// A sequence can only be built before it starts playing (in practice: in the frame it is created).
class Sequence : public Tween {
public:
    Sequence() = default;

    // A new, empty sequence that starts playing with the next tweens phase; null with no engine running.
    static Sequence Create();

    // Adds the tween at the end of the timeline.
    Sequence& Append(Tween tween);
    // Adds the tween at the time the last added tween (appended, joined or inserted) starts.
    Sequence& Join(Tween tween);
    Sequence& Insert(float atTime, Tween tween);
    Sequence& AppendInterval(float seconds);
    // Callbacks run once each time the timeline passes them, also when Complete() jumps over them.
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atTime, std::function<void()> callback);

    // The tween settings, returning the sequence.
    Sequence& SetEase(Ease ease) {
        Tween::SetEase(ease);
        return *this;
    }
    Sequence& SetEase(Ease ease, float overshoot) {
        Tween::SetEase(ease, overshoot);
        return *this;
    }
    Sequence& SetDelay(float seconds) {
        Tween::SetDelay(seconds);
        return *this;
    }
    Sequence& SetLoops(int count, LoopType type = LoopType::Restart) {
        Tween::SetLoops(count, type);
        return *this;
    }
    Sequence& SetUpdate(UpdateMode mode) {
        Tween::SetUpdate(mode);
        return *this;
    }
    Sequence& SetLink(Ref<Object> target) {
        Tween::SetLink(target);
        return *this;
    }
    Sequence& OnComplete(std::function<void()> callback) {
        Tween::OnComplete(std::move(callback));
        return *this;
    }
    Sequence& OnUpdate(std::function<void()> callback) {
        Tween::OnUpdate(std::move(callback));
        return *this;
    }
    Sequence& OnKill(std::function<void()> callback) {
        Tween::OnKill(std::move(callback));
        return *this;
    }

private:
    explicit Sequence(std::shared_ptr<detail::TweenCore> core) : Tween(std::move(core)) {}
    detail::SequenceCore* timeline() const;
};

} // namespace tromo::platform
