#pragma once

#include "platform/clouddb/CloudDocument.h"
#include "platform/engine/Event.h"
#include "platform/engine/Operation.h"

#include <functional>
#include <string>
#include <string_view>

namespace tromo::platform {

// The cloud document database: collections of documents with typed fields. Every result and every
// snapshot is delivered on the main thread, in a later frame than the call that asked for it.
class CloudDatabase {
public:
    virtual ~CloudDatabase() = default;

    // Every document of the collection, read once. Fails with a line saying why.
    virtual Operation<CloudSnapshot> getCollection(std::string collection) = 0;

    // Hands the whole collection to `onSnapshot` as soon as it has first been read, and again each time
    // it has changed, until the subscription is dropped. A read that fails goes to `onError` (logged
    // when there is none); listening goes on.
    virtual Subscription listenCollection(std::string collection,
                                          std::function<void(const CloudSnapshot&)> onSnapshot,
                                          std::function<void(const std::string&)> onError = {}) = 0;

    // The database of the default cloud app (CloudApp::DefaultInstance), or null when none is installed.
    // Like every raw pointer it is not to be kept beyond the frame.
    static CloudDatabase* defaultInstance();
};

// A collection id names one top-level collection: 1 to 1500 bytes, no "/", not "." or "..", and not
// of the reserved form "__...__".
bool isValidCollectionId(std::string_view id);

} // namespace tromo::platform
