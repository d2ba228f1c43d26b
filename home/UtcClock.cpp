/*
 * Answers the current UTC time from the replaceable source when one is set, otherwise from the
 * system clock, cut to whole microseconds.
 */
#include "home/UtcClock.h"

#include <chrono>

namespace tromo {

std::function<platform::CloudTime()> UtcClock::source;

platform::CloudTime UtcClock::now() {
    if (source)
        return source();
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

} // namespace tromo
