#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace tromo::Utils {

// Reads a date, or a date and time, written in any of the usual ways: ISO 8601 ("2024-03-05",
// "2024-03-05T14:22:10Z", "2024-03-05 14:22:10.5+02:00"), the US form ("3/5/2024 2:22:10 PM"), the mail
// form ("Tue, 05 Mar 2024 14:22:10 GMT") and the long form ("March 5, 2024 14:22"). A time without a
// zone is taken as UTC. None for anything else, including impossible dates such as February 30th.
std::optional<std::chrono::system_clock::time_point> parseDateTime(std::string_view text);

} // namespace tromo::Utils
