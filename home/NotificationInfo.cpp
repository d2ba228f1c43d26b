/*
 * Fills a notification from its cloud document and decides whether it may be shown at a given
 * moment.
 */
#include "home/NotificationInfo.h"

#include "home/UtcClock.h"

namespace tromo {

using namespace platform;

void NotificationInfo::init(const CloudDocument& document) {
    Id = document.id;
    CloudFieldReader reader(document, "Notifications");
    reader.text("text", text);
    reader.timestamp("start", start);
    reader.timestamp("end", end);
    reader.boolean("disabled", disabled);
    double seconds = 0;
    // Without a readable number the field keeps its default, so a missing interval stays 300
    // seconds.
    if (reader.number("interval", seconds))
        interval = static_cast<float>(seconds);
    if (reader.number("TextDuration", seconds))
        TextDuration = static_cast<float>(seconds);
    reader.logProblems();
}

bool NotificationInfo::isAvailable() const {
    return isAvailable(UtcClock::now());
}

bool NotificationInfo::isAvailable(CloudTime now) const {
    // Both ends count: a notification is available at exactly `start` and exactly `end`.
    return !disabled && start <= now && now <= end;
}

} // namespace tromo
