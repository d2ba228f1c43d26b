#pragma once

#include "platform/clouddb/CloudValue.h"

#include <functional>

namespace tromo {

// The moment in UTC that the home screen's timed records (events, notifications) are compared with.
// Tests that must land on an exact moment give a source of their own; empty is the system clock.
struct UtcClock {
    static std::function<platform::CloudTime()> source;
    static platform::CloudTime now();
};

} // namespace tromo
