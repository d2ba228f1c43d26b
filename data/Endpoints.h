#pragma once

#include <string>
#include <string_view>

namespace tromo {

// The requests to the roster API host: one base address followed by a path. The paths are
// case-sensitive as written.
struct ENDPOINTS {
    static constexpr std::string_view GET_ROSTER = "roster";
    static constexpr std::string_view REDEEM = "redeem";
    static constexpr std::string_view UPDATE_TILE = "updatetile";
    static constexpr std::string_view CANCEL_ACCOUNT = "CancelAccount";
    static constexpr std::string_view SEARCH_TILE_INFO = "tileinfo";
    static constexpr std::string_view NEW_USER_NAME = "newuser";
    static constexpr std::string_view REPORT_BUG = "reportbug";

    // Time-outs in seconds: every request but the bug report, and the bug report.
    static constexpr int REQUEST_TIME_OUT = 30;
    static constexpr int REPORT_BUG_REQUEST_TIME_OUT = 15;

    // The development default: the local service stand-in.
    static constexpr std::string_view DEFAULT_TROMO_HVL_API = "http://127.0.0.1:8640/";

    // The base address, always ending in a slash. It is a build setting: the front end sets it once at
    // start from the settings file, before any request.
    static const std::string& TROMO_HVL_API();

    // Sets the base address, adding the final slash when it is missing. An empty address restores the
    // default (and is logged), because requests to "" + "roster" could only fail.
    static void setBaseAddress(std::string_view address);

    // The base address followed by the path; one leading slash of the path is dropped so that the two
    // never meet as "//".
    static std::string url(std::string_view path);
};

} // namespace tromo
