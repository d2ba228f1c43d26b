#pragma once

#include "platform/content/ContentCatalogue.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"

#include <string>
#include <vector>

namespace tromo {

// One shared load of a figure template and the objects that use it. While it has no live user it counts
// its life time down (PlayerLoadManager does) and is released when that runs out.
struct LoadPlayerOperationHandle {
    static constexpr float DEFAULT_LIFE_TIME = 10.0f;

    // The content key: a player's NAME, or a trio figure's key.
    std::string playerName;
    platform::AssetHandle<platform::PrefabAsset> loadHandle;
    std::vector<platform::Ref<platform::Object>> refObjects;
    float lifeTime = DEFAULT_LIFE_TIME;

    void resetLifeTime() { lifeTime = DEFAULT_LIFE_TIME; }
    void Release() { loadHandle.release(); }
    // The loaded template, or null while it loads, when it failed and once released.
    const platform::Prefab* Result() const {
        return loadHandle.isValid() && loadHandle.result() ? &loadHandle.result()->prefab : nullptr;
    }

    // Users that have died without saying so count as gone.
    bool hasUsers() const;
    bool isUsedBy(const platform::Object& object) const;
    void addUser(platform::Object& object);
    void removeUser(const platform::Object& object);
};

} // namespace tromo
