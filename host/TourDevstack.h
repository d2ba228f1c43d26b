#pragma once

#include "platform/engine/Result.h"

#include <filesystem>
#include <memory>
#include <sys/types.h>

namespace tromo {

// A fresh tromo-devstack of a tour's own: the program beside tromo-hvl, started as a child on a free
// loopback port with its data in a folder of its own, stopped (and the folder removed) with this object.
// The app reaches it only through the settings file it writes, as it reaches a devstack started by hand.
class TourDevstack {
public:
    static platform::Result<std::unique_ptr<TourDevstack>> start(const std::filesystem::path& program);
    ~TourDevstack();
    TourDevstack(const TourDevstack&) = delete;
    TourDevstack& operator=(const TourDevstack&) = delete;

    const std::filesystem::path& settingsFile() const { return settings_; }
    // Where the user pool leaves the codes it would have mailed.
    std::filesystem::path outboxFile() const { return folder_ / "data" / "userpool-outbox.jsonl"; }

private:
    TourDevstack() = default;
    pid_t child_ = -1;
    std::filesystem::path folder_;
    std::filesystem::path settings_;
};

} // namespace tromo
