#include "app/BasePopup.h"

#include "app/Utils.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/ui/Canvas.h"

namespace tromo {

using namespace platform;

std::map<std::string, AssetHandle<PrefabAsset>> BasePopup::loadHandlers;
Ref<Component> BasePopup::creationHost;

namespace {

Routine createPopup(std::string key, std::function<void(GameObject&)> callback) {
    auto& handle = BasePopup::loadHandlers[key];
    // A handle from an earlier run of the engine (tests start many) no longer belongs to any catalogue.
    if (!handle.isValid()) {
        ContentCatalogue* content = services().content;
        if (!content) {
            Log::error("cannot create " + key + ": no content catalogue");
            co_return;
        }
        handle = content->load<PrefabAsset>(key);
    }
    const auto load = handle.operation();
    co_await load;
    if (!load.succeeded()) {
        Log::error("cannot create the popup " + key + ": " + load.error().describe());
        BasePopup::loadHandlers.erase(key);
        co_return;
    }
    GameObject* popup = Instantiate(load.value()->prefab);
    if (!popup) co_return;
    popup->setName(key);
    callback(*popup);
}

} // namespace

RoutineHandle BasePopup::GeneralCreate(std::string key, std::function<void(GameObject&)> callback) {
    Component* host = creationHost.get();
    if (!host) {
        Log::error("cannot create " + key + ": no asset manager to host the creation");
        return {};
    }
    return host->StartRoutine(createPopup(std::move(key), std::move(callback)));
}

void BasePopup::Start() {
    Utils::bringCanvasToFront(gameObject());
}

void BasePopup::Close() { DestroyPopup(this); }

void BasePopup::DestroyPopup(BasePopup* popup) {
    if (popup) Engine::current().Destroy(&popup->gameObject());
}

} // namespace tromo
