#pragma once

#include "platform/tween/TweenCore.h"

#include <functional>
#include <memory>
#include <vector>

namespace tromo::platform::detail {

// A timeline of tweens and callbacks. Its parts are driven by it alone; a part's start value is read
// when the timeline first reaches it, so parts that follow one another on the same value chain up.
class SequenceCore final : public TweenCore {
public:
    SequenceCore() = default;
    ~SequenceCore() override;

    double loopDuration() const override { return duration_; }

    // Building; refused (with a warning) once the sequence has started or sits in another sequence.
    void append(const std::shared_ptr<TweenCore>& tween);
    void join(const std::shared_ptr<TweenCore>& tween);
    void insert(double at, const std::shared_ptr<TweenCore>& tween);
    void appendInterval(double seconds);
    void appendCallback(std::function<void()> callback);
    void insertCallback(double at, std::function<void()> callback);

    void release() override;

protected:
    bool tracksPasses() const override { return true; }
    void render(int loop, double time) override;
    void crossLoop(int from, int to) override;
    void endParts(PartCallbacks callbacks) override;

private:
    enum class EntryState { AtStart, Running, AtEnd };
    struct Entry {
        std::shared_ptr<TweenCore> tween; // null for a callback
        std::function<void()> callback;
        double at = 0;
        double length = 0;
        EntryState state = EntryState::AtStart;
    };

    bool editable() const;
    bool place(const std::shared_ptr<TweenCore>& tween, double at);
    void pass(double from, double to);

    std::vector<Entry> entries_;
    double duration_ = 0;
    double lastPlaced_ = 0; // where the last tween went, for join
    double position_ = 0;   // the timeline's playhead
    bool fromStart_ = true; // the next pass starts a fresh run, so it includes what sits at 0
};

} // namespace tromo::platform::detail
