/*
 * Turns a listener's stream of read results into one report when an outage begins and one log line
 * when it ends, using a single flag.
 */
#include "platform/clouddb/ListenerHealth.h"

#include "platform/engine/Log.h"

namespace tromo::platform {

void ListenerHealth::readFailed(const std::string& error,
                                const std::function<void(const std::string&)>& onError) {
    if (down_)
        return;
    // Set before the callback runs, so a further failure reported from inside it stays silent.
    down_ = true;
    if (onError)
        onError(error);
    else
        Log::warning("cloud database: " + error);
}

void ListenerHealth::readSucceeded(const std::string& collection) {
    if (!down_)
        return;
    down_ = false;
    Log::info("cloud database: listening to " + collection + ": the database answers again");
}

} // namespace tromo::platform
