#include "assets/TargetTracker.h"

#include "platform/engine/Time.h"

namespace tromo {

bool SimpleTargetTracker::isInitialized() const {
    return readyFrame_ >= 0 && platform::Time::frameCount() >= readyFrame_;
}

void SimpleTargetTracker::initialize() {
    if (readyFrame_ < 0) readyFrame_ = platform::Time::frameCount() + 1;
}

} // namespace tromo
