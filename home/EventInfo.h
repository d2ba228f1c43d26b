#pragma once

#include "data/Definitions.h"
#include "platform/clouddb/CloudDocument.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tromo {

// One promotion of the "Events" collection: where it applies, which display shows it, the players it
// features and when it runs.
struct EventInfo {
    struct DISPLAY {
        static constexpr std::string_view LIMITED_TIME_EVENT = "LimitedTimeEvent";
        static constexpr std::string_view SNOW = "snow";
    };

    std::string Id;
    std::string type;
    std::string target;
    std::string title;
    std::string description;
    std::string display;
    // Absent when the document has no such array.
    std::optional<std::vector<std::string>> players;
    std::optional<std::vector<std::string>> levels;
    platform::CloudTime start = platform::cloudTimeMin();
    platform::CloudTime end = platform::cloudTimeMax();
    bool isTimeDisplay = true;
    bool disabled = false;
    // Seconds between two flights of the sleigh display.
    float interval = 300.0f;

    // Fills the record from a document; fields it lacks keep their defaults. The body text is
    // "description", or "desc" in documents written before the field had its full name.
    void init(const platform::CloudDocument& document);

    // Not disabled, and start <= now <= end (both ends count).
    bool isAvailable() const;
    bool isAvailable(platform::CloudTime now) const;
    // Whether one of `levels` and the level's display name contain one another, loosely.
    bool isLevel(LEVEL level) const;
};

} // namespace tromo
