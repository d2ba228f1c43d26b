#pragma once

#include "platform/engine/Ref.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

#include <functional>
#include <memory>
#include <optional>

// The machinery behind the Tween and Sequence handles. Not for use outside platform/tween.
namespace tromo::platform::detail {

class SequenceCore;

// Times are kept in double and compared with a small tolerance: frame steps summed in float drift far
// enough to miss an end (3 × 0.1 s is short of 0.3 s) and would cost a whole extra frame.
inline constexpr double kTimeEpsilon = 1e-5;

// One tween's settings and state, and the stepping shared by single tweens and sequences. A tween sits
// at a loop index and a time within that loop; `render` draws the state there.
class TweenCore {
public:
    using Callback = std::shared_ptr<const std::function<void()>>;

    virtual ~TweenCore() = default;
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;

    // Settings, written through the handles.
    Ease ease = Ease::Linear;
    std::optional<float> overshoot;
    double delay = 0;
    int loops = 1; // negative: for ever
    LoopType loopType = LoopType::Restart;
    UpdateMode updateMode = UpdateMode::Scaled;
    Callback onComplete, onUpdate, onKill;

    void setLink(Ref<Object> target);
    // Linked to the target itself or, for a game object, to one of its components.
    bool linkedTo(const Object& target) const;

    bool alive() const { return alive_; }
    bool paused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }
    bool started() const { return started_; }
    bool complete() const { return complete_; }
    bool nested() const { return nested_; }
    bool playing() const;

    virtual double loopDuration() const = 0;
    double fullDuration() const;
    double elapsed() const;

    // A tween on its own, once a frame.
    void advance(double deltaTime);
    // A tween inside a sequence, by the sequence: the position counts from the tween's start, over all
    // its loops.
    void seek(double position);
    // See Tween::Complete.
    void requestComplete();
    // Ends with OnKill (and the parts' OnKill for a sequence).
    void kill();
    // Ends without any callback: the linked object died, or the engine went away.
    void silence();
    // Drops the getter, setter, callbacks and parts, so that a callback that holds the tween's own
    // handle cannot keep it alive. Only once the tween has ended and no update of it is under way.
    virtual void release();

protected:
    TweenCore() = default;

    virtual void startup() {}
    virtual void render(int loop, double time) = 0;
    // Sequences watch every loop boundary a move crosses; single tweens go straight to the target.
    virtual bool tracksPasses() const { return false; }
    virtual void crossLoop(int /*from*/, int /*to*/) {}
    // What ending a tween does to the callbacks of the tweens it is made of.
    enum class PartCallbacks { Run, Skip };
    virtual void endParts(PartCallbacks /*callbacks*/) {}

    bool linkDead() const { return hasLink_ && !link_; }
    static void invoke(const Callback& callback) {
        // A copy, so that a callback that replaces itself finishes running.
        if (Callback keep = callback)
            (*keep)();
    }

private:
    friend class SequenceCore;

    void drive(double deltaTime);
    void moveTo(int loop, double time);
    void finish();
    void completeNow();

    Ref<Object> link_;
    bool hasLink_ = false;
    SequenceCore* parent_ = nullptr; // the sequence that owns this tween, while it lives
    bool nested_ = false;
    bool alive_ = true;
    bool paused_ = false;
    bool started_ = false;
    bool complete_ = false;
    bool pendingComplete_ = false;
    int busy_ = 0; // depth of updates of this tween under way
    double delayElapsed_ = 0;
    int loop_ = 0;
    double time_ = 0;
};

// Hands a new top-level tween to the current engine's manager; false when no engine runs.
bool adopt(std::shared_ptr<TweenCore> tween);

} // namespace tromo::platform::detail
