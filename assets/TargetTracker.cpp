/*
 * Reports the newest submitted frame with no targets in it, from the frame after initialize()
 * onwards; started fires once, before the first result.
 */
#include "assets/TargetTracker.h"

#include "platform/engine/Time.h"

#include <utility>

namespace tromo {

bool SimpleTargetTracker::isInitialized() const {
    return readyFrame_ >= 0 && platform::Time::frameCount() >= readyFrame_;
}

void SimpleTargetTracker::initialize() {
    if (readyFrame_ < 0) readyFrame_ = platform::Time::frameCount() + 1;
}

void SimpleTargetTracker::submitFrame(const platform::CameraFrame& frame) {
    pending_ = frame;
}

void SimpleTargetTracker::deliver() {
    if (!isInitialized()) return;
    if (!startedRaised_) {
        startedRaised_ = true;
        started.invoke();
    }
    if (pending_) {
        // Emptied before the handlers run, so a frame they submit waits for the next deliver().
        const platform::TrackingResult result{*std::exchange(pending_, std::nullopt), {}, {}, {}};
        frameTracked.invoke(result);
    }
}

} // namespace tromo
