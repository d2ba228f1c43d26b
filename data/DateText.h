#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace tromo::Utils {

// A point in UTC to the microsecond. NOTE: the system clock's own time point counts nanoseconds in 64
// bits and so only reaches from 1677 to 2262; this one spans every date of years 1 to 9999 and more.
using DateTime = std::chrono::sys_time<std::chrono::microseconds>;

// Reads a date, or a date and time, written in any of the usual ways: ISO 8601 ("2024-03-05",
// "2024-03-05T14:22:10Z", "2024-03-05 14:22:10.5+02:00"), the US form ("3/5/2024 2:22:10 PM"), the mail
// form ("Tue, 05 Mar 2024 14:22:10 GMT") and the long form ("March 5, 2024 14:22"). A time without a
// zone is taken as UTC. None for anything else, including impossible dates such as February 30th.
std::optional<DateTime> parseDateTime(std::string_view text);

} // namespace tromo::Utils
