#pragma once

#include "platform/clouddb/CloudDocument.h"

#include <string>

namespace tromo {

// One message of the "Notifications" collection, shown in the bar at the top of the home screen again
// and again while it is available.
struct NotificationInfo {
    std::string Id;
    std::string text;
    platform::CloudTime start = platform::cloudTimeMin();
    // A notification without an end is never available.
    platform::CloudTime end = platform::cloudTimeMin();
    bool disabled = false;
    // Seconds from one showing to the next.
    float interval = 300.0f;
    // Seconds for one pass of the text across a bar as wide as the screen; longer texts take longer.
    float TextDuration = 20.0f;
    // Seconds left to the next showing; not stored.
    float checkInterval = 0;

    void init(const platform::CloudDocument& document);
    bool isAvailable() const;
    bool isAvailable(platform::CloudTime now) const;
};

} // namespace tromo
