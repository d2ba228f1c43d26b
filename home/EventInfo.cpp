/*
 * Reads an event record from a cloud document and answers whether it applies at a given time or
 * level. Reading is tolerant: a field that cannot be read leaves the member as it was, and
 * problems are logged together at the end.
 */
#include "home/EventInfo.h"

#include "data/NameMatching.h"
#include "home/UtcClock.h"

namespace tromo {

using namespace platform;

void EventInfo::init(const CloudDocument& document) {
    Id = document.id;
    CloudFieldReader reader(document, "Events");
    reader.text("type", type);
    reader.text("target", target);
    reader.text("title", title);
    if (!reader.text("description", description))
        reader.text("desc", description);
    reader.text("display", display);
    // Read into a temporary, so that a missing array leaves the optional empty instead of holding
    // an empty list.
    std::vector<std::string> list;
    if (reader.textList("players", list))
        players = std::move(list);
    list.clear();
    if (reader.textList("levels", list))
        levels = std::move(list);
    reader.timestamp("start", start);
    reader.timestamp("end", end);
    reader.boolean("isTimeDisplay", isTimeDisplay);
    reader.boolean("disabled", disabled);
    double seconds = interval;
    if (reader.number("interval", seconds))
        interval = static_cast<float>(seconds);
    reader.logProblems();
}

bool EventInfo::isAvailable() const {
    return isAvailable(UtcClock::now());
}

bool EventInfo::isAvailable(CloudTime now) const {
    // A record without dates keeps the widest possible range, so only `disabled` can switch it
    // off.
    return !disabled && start <= now && now <= end;
}

bool EventInfo::isLevel(LEVEL level) const {
    // No list means no level matches, not that all do.
    if (!levels)
        return false;
    const std::string_view name = Utils::playerLevelToStr(level);
    for (const std::string& entry : *levels) {
        if (Utils::isStringContains(entry, name))
            return true;
    }
    return false;
}

} // namespace tromo
