#pragma once

#include "platform/content/Assets.h"
#include "platform/content/ContentCatalogue.h"
#include "platform/engine/Operation.h"

#include <memory>
#include <string>

namespace tromo::platform {
class GameObject;
}

namespace tromo {

// The content template a list copies its rows from: loaded on first use, kept while the list lives, so
// rebuilding the rows costs no load.
class RowTemplate {
public:
    // Starts the load of `key` unless it has started; the operation ends when the template is there or
    // could not be had.
    platform::Operation<std::shared_ptr<const platform::PrefabAsset>> load(const std::string& key);
    // A new row under `parent`; null until the template has loaded (or when it failed).
    platform::GameObject* make(platform::GameObject& parent) const;
    void release() { handle_.release(); }

private:
    platform::AssetHandle<platform::PrefabAsset> handle_;
};

} // namespace tromo
