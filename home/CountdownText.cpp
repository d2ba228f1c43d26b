/*
 * Splits the time left into whole hours, minutes and seconds, each taken from what the larger part
 * leaves, and prints the first two.
 */
#include "home/CountdownText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace tromo {

std::string countdownText(platform::CloudTime end, platform::CloudTime now, std::string_view suffix) {
    using namespace std::chrono;
    const microseconds left = end - now;
    const auto hours = duration_cast<std::chrono::hours>(left);
    const auto minutes = duration_cast<std::chrono::minutes>(left - hours);
    const auto secondsPart = duration_cast<std::chrono::seconds>(left - hours - minutes);
    // At 59 min 30 s the round-up gives 60, which the clamp below holds at 59 instead of carrying
    // into the hours.
    long long m = minutes.count() + (secondsPart.count() > 0 ? 1 : 0);
    m = std::clamp(m, 0LL, 59LL);
    const long long h = std::max<long long>(hours.count(), 0);
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", h, m);
    return text + std::string(suffix);
}

} // namespace tromo
