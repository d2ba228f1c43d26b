/*
 * Feeds scripted pointer samples to the engine's input, one timeline entry per frame. Appending
 * feeds at once when nothing is queued; otherwise entries wait, and the two phase hooks clear the
 * flag and then queue the next entry.
 */
#include "platform/headless/TouchScript.h"

namespace tromo::platform {

TouchScript::TouchScript(Engine& engine) : engine_(engine) {
    // The input takes queued samples before the completions phase, so by then the queue is consumed;
    // the end of the frame is the moment to queue the next frame's samples.
    frameStart_ = engine.onPhase(FramePhase::Completions, [this] { queued_ = false; });
    frameEnd_ = engine.onPhase(FramePhase::Render, [this] { feedNext(); });
}

void TouchScript::feedNext() {
    if (queued_ || timeline_.empty())
        return;
    for (const PointerSample& sample : timeline_.front())
        engine_.input().queuePointer(sample);
    timeline_.pop_front();
    // Set for an empty entry too, which is how a waiting frame uses up a whole frame.
    queued_ = true;
}

void TouchScript::append(std::vector<PointerSample> samples) {
    // Recorded when scripted, not when fed, so a later lift knows its position even while earlier
    // moves are still waiting.
    for (const PointerSample& s : samples)
        lastPosition_[s.id] = s.position;
    timeline_.push_back(std::move(samples));
    feedNext();
}

TouchScript& TouchScript::down(int finger, Vector2 at) {
    append({{finger, at, PointerPhase::Down}});
    return *this;
}

TouchScript& TouchScript::move(int finger, Vector2 to) {
    append({{finger, to, PointerPhase::Move}});
    return *this;
}

TouchScript& TouchScript::up(int finger) {
    append({{finger, lastPosition_[finger], PointerPhase::Up}});
    return *this;
}

TouchScript& TouchScript::frame(std::vector<PointerSample> samples) {
    append(std::move(samples));
    return *this;
}

TouchScript& TouchScript::wait(int frames) {
    for (int i = 0; i < frames; ++i)
        append({});
    return *this;
}

TouchScript& TouchScript::drag(int finger, Vector2 from, Vector2 to, int steps, Lift lift) {
    down(finger, from);
    for (int i = 1; i <= steps; ++i) {
        // With 4 steps t is 0.25, 0.5, 0.75 and 1, so the last move lands on the target.
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        move(finger, from + (to - from) * t);
    }
    if (lift == Lift::Yes)
        up(finger);
    return *this;
}

} // namespace tromo::platform
