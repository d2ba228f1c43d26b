#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/tween/Ease.h"

#include <functional>
#include <memory>

namespace tromo::platform {

// What a tween does at the end of each loop but the last: start over, run back the way it came, or
// carry on from where it ended by the same change again.
enum class LoopType { Restart, Yoyo, Incremental };

// Which clock drives a tween: the game's (scaled by the time scale) or the real one.
enum class UpdateMode { Scaled, Unscaled };

namespace detail {
class TweenCore;
}

// Settings every new tween starts from. Sequences ignore the ease and play their timeline linearly
// unless told otherwise, as an eased timeline would bend every part inside it.
struct TweenDefaults {
    static inline Ease ease = Ease::OutQuad;
};

// A handle to a running tween. Copies share one tween; a default-constructed handle is null, and every
// call on a null handle, or on one whose tween has ended, does nothing. The tween itself belongs to the
// engine's TweenManager (or to the Sequence it was added to), which advances it every frame in the
// tweens phase until it completes or is killed.
class Tween {
public:
    Tween() = default;

    // Moves a value from what `getter` returns when the tween first runs (after its delay) to
    // `endValue` over `duration` seconds, calling `setter` every frame. Quaternions take the shortest
    // arc. With no engine running the result is a null handle.
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                    float duration);
    static Tween To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 endValue,
                    float duration);
    static Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 endValue,
                    float duration);
    static Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color endValue,
                    float duration);
    static Tween To(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter,
                    Quaternion endValue, float duration);

    // Settings. The timing ones (delay, loops) are fixed once a tween has been added to a sequence.
    Tween& SetEase(Ease ease);
    // `overshoot` is the swing of the Back eases or the number of flashes of the flash eases.
    Tween& SetEase(Ease ease, float overshoot);
    // A wait before the first loop; later loops follow one another without it.
    Tween& SetDelay(float seconds);
    // How many times to play, -1 (or any negative count) for ever; 0 counts as 1.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    Tween& SetUpdate(UpdateMode mode);
    // Ties the tween to an object: once the object is destroyed the tween ends quietly (no callbacks)
    // before it would touch it again.
    Tween& SetLink(Ref<Object> target);
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnKill(std::function<void()> callback);

    // Jumps to the final state (the end of the last loop; for an endless tween the end of the loop it is
    // in), runs OnUpdate and OnComplete, then kills the tween. Called from one of the tween's own
    // callbacks, it takes effect as soon as that update is over. Ignored for a tween in a sequence.
    void Complete();
    // Ends the tween where it is and runs OnKill; with `complete`, completes it first. A tween inside a
    // sequence stops taking part in it; the sequence's timing is unchanged.
    void Kill(bool complete = false);
    void Pause();
    void Play();

    bool isActive() const;   // not yet completed or killed
    bool isPlaying() const;  // active and not paused (for a tween in a sequence: its sequence's state)
    bool isComplete() const; // reached its end
    float Duration() const;  // all loops, without the delay; infinity for an endless tween
    float Elapsed() const;   // time played so far, all loops, without the delay

    // Whether two handles name the same tween.
    friend bool operator==(const Tween& a, const Tween& b) { return a.core_ == b.core_; }

protected:
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}
    std::shared_ptr<detail::TweenCore> core_;

    friend class Sequence;
};

} // namespace tromo::platform
