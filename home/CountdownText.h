#pragma once

#include "platform/clouddb/CloudValue.h"

#include <string>
#include <string_view>

namespace tromo {

// The time left until `end` as hours and minutes, "HH:MM" followed by `suffix`. Hours are whole hours
// (at least two digits, more when there are more); the minutes round a started minute up, so that the
// last seconds before the end still read 00:01, and stay within 00..59: 26 h 4 min 10 s reads "26:05",
// 1 h 59 min 30 s reads "01:59", 30 s reads "00:01". After the end the parts are negative and clamp to
// "00".
std::string countdownText(platform::CloudTime end, platform::CloudTime now, std::string_view suffix);

} // namespace tromo
