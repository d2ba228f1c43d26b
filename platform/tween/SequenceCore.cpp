#include "platform/tween/SequenceCore.h"

#include "platform/engine/Log.h"

#include <algorithm>

namespace tromo::platform::detail {

SequenceCore::~SequenceCore() {
    for (Entry& part : entries_) {
        if (part.tween)
            part.tween->parent_ = nullptr;
    }
}

bool SequenceCore::editable() const {
    if (!alive() || started() || nested()) {
        Log::warning("a sequence cannot be changed once it has started, ended or joined another sequence");
        return false;
    }
    return true;
}

bool SequenceCore::place(const std::shared_ptr<TweenCore>& tween, double at) {
    if (!editable())
        return false;
    if (!tween)
        return false;
    if (tween.get() == this || tween->nested() || tween->started() || !tween->alive()) {
        Log::warning("only a tween that has not started and is in no sequence can be added to one");
        return false;
    }
    if (tween->loops < 0) {
        Log::warning("an endless tween cannot be part of a sequence; it plays once there");
        tween->loops = 1;
    }
    tween->parent_ = this;
    tween->nested_ = true;
    Entry part;
    part.tween = tween;
    // The part's own delay shifts it along the timeline.
    part.at = std::max(0.0, at) + tween->delay;
    part.length = tween->fullDuration();
    duration_ = std::max(duration_, part.at + part.length);
    lastPlaced_ = std::max(0.0, at);
    entries_.push_back(std::move(part));
    return true;
}

void SequenceCore::append(const std::shared_ptr<TweenCore>& tween) {
    place(tween, duration_);
}

void SequenceCore::join(const std::shared_ptr<TweenCore>& tween) {
    place(tween, lastPlaced_);
}

void SequenceCore::insert(double at, const std::shared_ptr<TweenCore>& tween) {
    place(tween, at);
}

void SequenceCore::appendInterval(double seconds) {
    if (editable())
        duration_ += std::max(0.0, seconds);
}

void SequenceCore::appendCallback(std::function<void()> callback) {
    insertCallback(duration_, std::move(callback));
}

void SequenceCore::insertCallback(double at, std::function<void()> callback) {
    if (!editable() || !callback)
        return;
    Entry part;
    part.callback = std::move(callback);
    part.at = std::max(0.0, at);
    duration_ = std::max(duration_, part.at);
    entries_.push_back(std::move(part));
}

void SequenceCore::render(int loop, double time) {
    double local = time;
    if (loopType == LoopType::Yoyo && loop % 2 == 1)
        local = duration_ - time;
    if (ease != Ease::Linear && duration_ > 0) {
        const double eased = evaluate(ease, static_cast<float>(local / duration_), overshoot);
        local = std::clamp(duration_ * eased, 0.0, duration_);
    }
    pass(position_, local);
}

// Moves the playhead. Going forward, parts are visited in the order they were added, going back in the
// reverse order, so that parts on the same value leave it as the timeline says. A callback runs when the
// playhead crosses or lands on its time in either direction, but not when the playhead leaves the time
// it rested on, so each passage runs it once however large the step.
void SequenceCore::pass(double from, double to) {
    const bool fromStart = fromStart_;
    fromStart_ = false;
    position_ = to;
    if (to >= from) {
        for (std::size_t i = 0; i < entries_.size() && alive(); ++i) {
            Entry& part = entries_[i];
            if (!part.tween) {
                const double mark = part.at - kTimeEpsilon;
                if ((fromStart || mark > from) && mark <= to)
                    part.callback();
                continue;
            }
            if (part.state == EntryState::AtEnd || to < part.at - kTimeEpsilon)
                continue;
            const bool ends = to >= part.at + part.length - kTimeEpsilon;
            part.state = ends ? EntryState::AtEnd : EntryState::Running;
            part.tween->seek(ends ? part.length : std::max(0.0, to - part.at));
        }
    } else {
        for (std::size_t i = entries_.size(); i-- > 0 && alive();) {
            Entry& part = entries_[i];
            if (!part.tween) {
                const double mark = part.at + kTimeEpsilon;
                if (to <= mark && mark < from)
                    part.callback();
                continue;
            }
            if (part.state == EntryState::AtStart || to >= part.at + part.length)
                continue;
            const bool before = to <= part.at + kTimeEpsilon;
            part.state = before ? EntryState::AtStart : EntryState::Running;
            part.tween->seek(before ? 0.0 : to - part.at);
        }
    }
}

void SequenceCore::crossLoop(int from, int to) {
    // A yoyo runs on from where the previous loop ended. Incremental has no meaning for a timeline of
    // separate parts, so it restarts like Restart does.
    if (loopType == LoopType::Yoyo)
        return;
    if (to > from) {
        // Rewind, the last part first, so that the earliest part's start value is the one left.
        for (std::size_t i = entries_.size(); i-- > 0 && alive();) {
            Entry& part = entries_[i];
            if (!part.tween || part.state == EntryState::AtStart)
                continue;
            part.state = EntryState::AtStart;
            part.tween->seek(0);
        }
        position_ = 0;
        fromStart_ = true;
    } else {
        // Going back over a restart: lay out the end of the previous loop without its callbacks.
        for (std::size_t i = 0; i < entries_.size() && alive(); ++i) {
            Entry& part = entries_[i];
            if (!part.tween || part.state == EntryState::AtEnd)
                continue;
            part.state = EntryState::AtEnd;
            part.tween->seek(part.length);
        }
        position_ = duration_;
    }
}

void SequenceCore::endParts(PartCallbacks callbacks) {
    for (Entry& part : entries_) {
        if (!part.tween)
            continue;
        if (callbacks == PartCallbacks::Run) {
            part.tween->kill();
        } else {
            part.tween->silence();
        }
    }
}

void SequenceCore::release() {
    TweenCore::release();
    auto parts = std::move(entries_);
    entries_.clear();
    for (Entry& part : parts) {
        if (!part.tween)
            continue;
        part.tween->parent_ = nullptr;
        part.tween->release();
    }
}

} // namespace tromo::platform::detail
