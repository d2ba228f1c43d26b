/*
 * Fetches a text asset from the content catalogue and turns its load into an operation that yields
 * just the text, logging a failure before passing it on.
 */
#include "data/DocumentLoad.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"

namespace tromo {

using namespace platform;

Operation<std::string> loadTextDocument(std::string key, std::vector<AssetHandle<TextAsset>>& kept, std::string who) {
    ContentCatalogue* content = services().content;
    if (!content || key.empty()) {
        Log::error(who + ": no content to load " + key + " from");
        return Operation<std::string>::failed(Error::client("no content to load " + key + " from"));
    }
    AssetHandle<TextAsset> handle = content->load<TextAsset>(key);
    // Kept before the outcome is known, so a failed load stays in the list too.
    kept.push_back(handle);
    Promise<std::string> promise;
    // The captures are copies because the load may finish after this function has returned.
    handle.operation().then([promise, key, who](const Operation<std::shared_ptr<const TextAsset>>& load) mutable {
        if (!load.succeeded()) {
            Log::error(who + ": cannot load " + key + ": " + load.error().describe());
            promise.reject(load.error());
            return;
        }
        promise.resolve(load.value()->text);
    });
    return promise.operation();
}

} // namespace tromo
