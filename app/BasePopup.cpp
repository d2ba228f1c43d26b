/*
 * Creates popups from content templates, brings them to the front and destroys them. GeneralCreate
 * starts createPopup on creationHost; the routine loads the template, instantiates it, names the
 * object after its key and passes it to the callback. If a step fails the callback is not called,
 * so callers cannot count on it running.
 */
#include "app/BasePopup.h"

#include "app/Utils.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/ui/Canvas.h"

namespace tromo {

using namespace platform;

Ref<Component> BasePopup::creationHost;

namespace {

// Both parameters are taken by value because the routine is suspended during the load and outlives
// the call that started it.
Routine createPopup(std::string key, std::function<void(GameObject&)> callback) {
    ContentCatalogue* content = services().content;
    if (!content) {
        Log::error("cannot create " + key + ": no content catalogue");
        co_return;
    }
    const auto load = content->loadKept<PrefabAsset>(key).operation();
    co_await load;
    if (!load.succeeded()) {
        Log::error("cannot create the popup " + key + ": " + load.error().describe());
        co_return;
    }
    GameObject* popup = Instantiate(load.value()->prefab);
    if (!popup) co_return;
    popup->setName(key);
    callback(*popup);
}

} // namespace

void BasePopup::preLoadPopup(const std::string& key) {
    ContentCatalogue* content = services().content;
    if (content && content->find(key))
        content->loadKept<PrefabAsset>(key);
}

RoutineHandle BasePopup::GeneralCreate(std::string key, std::function<void(GameObject&)> callback) {
    Component* host = creationHost.get();
    if (!host) {
        Log::error("cannot create " + key + ": no asset manager to host the creation");
        return {};
    }
    return host->StartRoutine(createPopup(std::move(key), std::move(callback)));
}

// A derived popup that overrides Start has to call this one to be brought to the front.
void BasePopup::Start() {
    Utils::bringCanvasToFront(gameObject());
}

void BasePopup::Close() { DestroyPopup(this); }

void BasePopup::DestroyPopup(BasePopup* popup) {
    // Destroys the whole popup object, not just this component; null is accepted and does nothing.
    if (popup) Engine::current().Destroy(&popup->gameObject());
}

} // namespace tromo
