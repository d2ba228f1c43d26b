#pragma once

#include <functional>
#include <string>

namespace tromo::platform {

// Whether a listener's reads are failing. A listener polls its collection every few seconds, so a
// database that is down would otherwise be reported at every poll for as long as it stays down; this
// reports an outage once when it begins and once when it ends, however many reads fail in between.
class ListenerHealth {
public:
    // A read failed with `error`: hands it to `onError` (or, when there is none, logs it) if the reads
    // were going well until now; otherwise nothing.
    void readFailed(const std::string& error, const std::function<void(const std::string&)>& onError);
    // A read succeeded: logs that `collection` answers again when it had been failing.
    void readSucceeded(const std::string& collection);
    bool isDown() const { return down_; }

private:
    bool down_ = false;
};

} // namespace tromo::platform
