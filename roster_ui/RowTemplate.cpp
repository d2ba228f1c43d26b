/*
 * Keeps one content handle and copies rows from its result, so callers await load() and only then
 * call make(). Asking again for the same key reuses the handle.
 */
#include "roster_ui/RowTemplate.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Services.h"

namespace tromo {

using namespace platform;

Operation<std::shared_ptr<const PrefabAsset>> RowTemplate::load(const std::string& key) {
    if (!handle_.isValid() || handle_.key() != key) {
        if (ContentCatalogue* content = services().content)
            handle_ = content->load<PrefabAsset>(key);
    }
    // An operation that has already failed lets callers await and check this case like a failed
    // load.
    if (!handle_.isValid())
        return Operation<std::shared_ptr<const PrefabAsset>>::failed(
            Error::of(Error::Kind::Client, "no content catalogue"));
    return handle_.operation();
}

GameObject* RowTemplate::make(GameObject& parent) const {
    const PrefabAsset* asset = handle_.result();
    return asset ? Instantiate(asset->prefab, &parent) : nullptr;
}

} // namespace tromo
