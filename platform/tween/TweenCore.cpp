/*
 * Steps a tween through its loops and ends it. A frame update enters through advance, and drive
 * turns the elapsed time into a loop index and a time within that loop; a sequence calls seek with
 * a position instead. Both go through moveTo, which runs startup on the first move and then
 * renders. Callbacks may end the tween midway, so alive_ is tested again after them.
 */
#include "platform/tween/TweenCore.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/tween/SequenceCore.h"

#include <algorithm>
#include <limits>

namespace tromo::platform::detail {

void TweenCore::setLink(Ref<Object> target) {
    link_ = target;
    // A null handle clears the link; a handle to an object that has already died ends the tween at its
    // next update, as the object would have been touched otherwise.
    hasLink_ = target.handle().generation != 0;
}

bool TweenCore::linkedTo(const Object& target) const {
    if (!hasLink_)
        return false;
    Object* linked = link_.get();
    if (!linked)
        return false;
    if (linked == &target)
        return true;
    // The match widens one way only: a game object also matches links to its components, but a
    // component does not match a link to its game object.
    if (dynamic_cast<const GameObject*>(&target) == nullptr)
        return false;
    const auto* component = dynamic_cast<const Component*>(linked);
    return component && &component->gameObject() == &target;
}

bool TweenCore::playing() const {
    if (!alive_)
        return false;
    if (parent_)
        return parent_->playing();
    return !paused_ && !nested_;
}

double TweenCore::fullDuration() const {
    if (loops < 0)
        return std::numeric_limits<double>::infinity();
    return loopDuration() * loops;
}

double TweenCore::elapsed() const {
    // With loops of 1.5 s, loop index 2 and 0.5 s into it, this gives 3.5.
    return loop_ * loopDuration() + time_;
}

void TweenCore::advance(double deltaTime) {
    if (!alive_ || paused_ || nested_)
        return;
    // Tested before stepping, because the getter or setter could touch the dead object.
    if (linkDead()) {
        silence();
        return;
    }
    // While busy_ is above zero, a completion request only sets pendingComplete_, which is acted
    // on after the step.
    ++busy_;
    drive(deltaTime);
    --busy_;
    if (pendingComplete_)
        completeNow();
}

void TweenCore::drive(double deltaTime) {
    if (delayElapsed_ < delay) {
        delayElapsed_ += deltaTime;
        if (delayElapsed_ < delay - kTimeEpsilon)
            return;
        // The part of the frame beyond the delay goes into playing: a delay of 0.5 with 0.4 waited
        // and a step of 0.25 leaves 0.15.
        deltaTime = std::max(0.0, delayElapsed_ - delay);
        delayElapsed_ = delay;
    }
    const double length = loopDuration();
    int loop = loop_;
    double time = time_ + deltaTime;
    bool finished = false;
    if (length <= kTimeEpsilon) {
        // An instant tween: finite loops are all over at once; an endless one plays a loop per frame.
        if (loops >= 0) {
            loop = loops - 1;
            finished = true;
        } else if (started_) {
            // The first update stays on loop 0, since started_ is set only in moveTo.
            loop = loop_ + 1;
        }
        time = length;
    } else {
        // One long frame may cross several loops: with length 1 and 3 loops, 0.9 plus 1.3 gives
        // 2.2, which lands on loop 2 at 0.2.
        while (time >= length - kTimeEpsilon) {
            if (loops >= 0 && loop >= loops - 1) {
                time = length;
                finished = true;
                break;
            }
            time -= length;
            ++loop;
        }
        // The tolerance lets a loop end slightly early, so the subtraction can leave a tiny
        // negative time.
        time = std::max(time, 0.0);
    }
    moveTo(loop, time);
    if (!alive_)
        return;
    invoke(onUpdate);
    if (alive_ && finished)
        finish();
}

void TweenCore::moveTo(int loop, double time) {
    if (!started_) {
        started_ = true;
        startup();
        if (!alive_)
            return;
    }
    if (tracksPasses()) {
        const double length = loopDuration();
        // Loops are played out one at a time: from loop 0 to 2, loops 0 and 1 are rendered at
        // their end and crossLoop follows each, with loop_ already moved on.
        while (loop_ < loop && alive_) {
            render(loop_, length);
            ++loop_;
            time_ = 0;
            if (alive_)
                crossLoop(loop_ - 1, loop_);
        }
        // Moving backwards mirrors this: a loop is left at its start and the one before is entered
        // at its end.
        while (loop_ > loop && alive_) {
            render(loop_, 0);
            --loop_;
            time_ = length;
            if (alive_)
                crossLoop(loop_ + 1, loop_);
        }
        if (!alive_)
            return;
    }
    loop_ = loop;
    time_ = time;
    render(loop, time);
}

void TweenCore::seek(double position) {
    if (!alive_)
        return;
    if (linkDead()) {
        silence();
        return;
    }
    const double length = loopDuration();
    // An endless tween counts as one loop here, which keeps the full length finite.
    const int count = std::max(loops, 1);
    const double full = length * count;
    position = std::clamp(position, 0.0, full);
    int loop = count - 1;
    double time = length;
    if (length > kTimeEpsilon) {
        // The cap makes the very end belong to the last loop: length 1, 3 loops and position 3
        // give loop 2 at time 1, not loop 3 at 0.
        loop = std::min(static_cast<int>(position / length), count - 1);
        time = std::clamp(position - loop * length, 0.0, length);
    }
    ++busy_;
    moveTo(loop, time);
    if (alive_)
        invoke(onUpdate);
    const bool atEnd = position >= full - kTimeEpsilon;
    if (!atEnd) {
        // Moving back from the end clears the flag, so OnComplete runs again on the next arrival
        // but not while the tween rests there.
        complete_ = false;
    } else if (alive_ && !complete_) {
        complete_ = true;
        invoke(onComplete);
    }
    --busy_;
}

void TweenCore::requestComplete() {
    if (!alive_ || complete_)
        return;
    if (nested_) {
        Log::warning("a tween inside a sequence completes with its sequence; Complete() ignored");
        return;
    }
    if (busy_ > 0) {
        pendingComplete_ = true;
        return;
    }
    completeNow();
}

void TweenCore::completeNow() {
    pendingComplete_ = false;
    if (!alive_ || complete_)
        return;
    if (linkDead()) {
        silence();
        return;
    }
    ++busy_;
    // Completing during the delay skips the rest of it.
    delayElapsed_ = delay;
    // NOTE: an endless tween has no last loop; it completes at the end of the loop it is in.
    const int last = loops < 0 ? loop_ : loops - 1;
    moveTo(last, loopDuration());
    if (alive_)
        invoke(onUpdate);
    --busy_;
    if (alive_)
        finish();
}

void TweenCore::finish() {
    // Set before the callback, so a Complete() made inside it returns at once.
    complete_ = true;
    invoke(onComplete);
    kill();
}

void TweenCore::kill() {
    if (!alive_)
        return;
    // Cleared first, so a Kill() from a callback below does nothing; the parts end before this
    // tween's own OnKill.
    alive_ = false;
    endParts(PartCallbacks::Run);
    invoke(onKill);
}

void TweenCore::silence() {
    if (!alive_)
        return;
    alive_ = false;
    endParts(PartCallbacks::Skip);
}

void TweenCore::release() {
    onComplete.reset();
    onUpdate.reset();
    onKill.reset();
}

} // namespace tromo::platform::detail
