/*
 * Hands out one shared load per template name and drops it once it has gone unused long enough.
 * getLoadPlayerHandle finds or starts a load, registers the user and refills the life time, while
 * Update counts down only the loads without live users. The map and loaderNames describe the same
 * loads, so entries must be added to and erased from both together.
 */
#include "units/PlayerLoadManager.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/engine/Time.h"

#include <algorithm>

namespace tromo {

using namespace platform;

Ref<PlayerLoadManager> PlayerLoadManager::instance;

void PlayerLoadManager::bind(TypeBuilder<PlayerLoadManager>&) {}

PlayerLoadManager& PlayerLoadManager::shared() {
    if (PlayerLoadManager* existing = instance.get())
        return *existing;
    return GameObject::Create("PlayerLoadManager").AddComponent<PlayerLoadManager>();
}

void PlayerLoadManager::Awake() {
    instance = this;
}

PlayerLoadManager::HandlePtr PlayerLoadManager::getLoadPlayerHandle(const std::string& playerName,
                                                                    Object* obj) {
    auto it = loadPlayerHandlers.find(playerName);
    if (it == loadPlayerHandlers.end()) {
        auto handle = std::make_shared<LoadPlayerOperationHandle>();
        handle->playerName = playerName;
        if (ContentCatalogue* content = services().content)
            handle->loadHandle = content->load<PrefabAsset>(playerName);
        else
            Log::error("figure " + playerName + ": no content catalogue to load it from");
        it = loadPlayerHandlers.emplace(playerName, std::move(handle)).first;
        loaderNames.push_back(playerName);
    }
    // A request without an object adds no user, so the countdown starts with the next Update
    // unless someone else uses the load.
    if (obj)
        it->second->addUser(*obj);
    it->second->resetLifeTime();
    return it->second;
}

std::vector<PlayerLoadManager::HandlePtr>
PlayerLoadManager::getLoadPlayerOperationHandlesByObjectRef(const Object& objRef) const {
    std::vector<HandlePtr> found;
    for (auto& [name, handle] : loadPlayerHandlers) {
        if (handle->isUsedBy(objRef))
            found.push_back(handle);
    }
    return found;
}

void PlayerLoadManager::removeUser(const Object& obj) {
    for (auto& [name, handle] : loadPlayerHandlers)
        handle->removeUser(obj);
}

void PlayerLoadManager::Update() {
    const float dt = Time::deltaTime();
    for (auto it = loadPlayerHandlers.begin(); it != loadPlayerHandlers.end();) {
        LoadPlayerOperationHandle& handle = *it->second;
        if (handle.hasUsers()) {
            ++it;
            continue;
        }
        // With 10 seconds left and frames of 0.5 seconds, the twentieth frame without a user
        // reaches 0 and releases the load.
        handle.lifeTime -= dt;
        if (handle.lifeTime > 0) {
            ++it;
            continue;
        }
        handle.Release();
        // The name goes first because it->first lives in the map entry that the next line erases.
        std::erase(loaderNames, it->first);
        it = loadPlayerHandlers.erase(it);
    }
}

void PlayerLoadManager::OnDestroy() {
    // Holders may still share ownership of a handle after the map is cleared, so each load is
    // released explicitly.
    for (auto& [name, handle] : loadPlayerHandlers)
        handle->Release();
    loadPlayerHandlers.clear();
    loaderNames.clear();
}

} // namespace tromo
