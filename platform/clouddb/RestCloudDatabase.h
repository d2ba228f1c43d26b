#pragma once

#include "platform/clouddb/CloudApp.h"
#include "platform/clouddb/CloudDatabase.h"

#include <memory>
#include <string>
#include <string_view>

namespace tromo::platform {

class HttpClient;

// The database over its REST interface (v1 JSON documents). A collection is read page by page:
//
//   GET {endpoint}v1/projects/{project}/databases/{database}/documents/{collection}?pageSize=N[&pageToken=T]
//
// Listeners poll: they read the collection at once, then again `listenIntervalSeconds` after each read
// has ended, and hand a snapshot on only when it differs from the last one handed on. Polling follows
// the engine's unscaled time, so a paused game keeps listening.
class RestCloudDatabase final : public CloudDatabase {
public:
    // Requests go through `http`, or through services().http at the time of each request when it is null.
    explicit RestCloudDatabase(CloudOptions options, HttpClient* http = nullptr);
    ~RestCloudDatabase() override;

    Operation<CloudSnapshot> getCollection(std::string collection) override;
    Subscription listenCollection(std::string collection,
                                  std::function<void(const CloudSnapshot&)> onSnapshot,
                                  std::function<void(const std::string&)> onError = {}) override;

    // The address that lists the collection, without the page parameters.
    std::string collectionUrl(std::string_view collection) const;
    // Listeners alive now.
    std::size_t listenerCount() const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

} // namespace tromo::platform
