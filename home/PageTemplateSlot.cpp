/*
 * Loads the template named by `templateKey` and places a copy under this object. `Start` makes the
 * checks that need no waiting, then `place` waits for the load as a routine.
 */
#include "home/PageTemplateSlot.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Services.h"

namespace tromo {

using namespace platform;

void PageTemplateSlot::bind(TypeBuilder<PageTemplateSlot>& b) {
    b.TROMO_FIELD(templateKey);
}

void PageTemplateSlot::Start() {
    ContentCatalogue* content = services().content;
    if (templateKey.empty() || !content)
        return;
    // Looking the key up first keeps an unlisted template an ordinary case, logged as information,
    // while a listed one that fails to load is an error.
    if (!content->find(templateKey)) {
        Log::info("page " + gameObject().name() + ": no template " + templateKey + " in this content");
        return;
    }
    StartRoutine(place());
}

Routine PageTemplateSlot::place() {
    load_ = services().content->load<PrefabAsset>(templateKey);
    const auto load = load_.operation();
    co_await load;
    if (!load.succeeded()) {
        Log::error("page " + gameObject().name() + ": cannot load " + templateKey + ": " + load.error().describe());
        co_return;
    }
    placed = Instantiate(load.value()->prefab, &gameObject());
}

void PageTemplateSlot::OnDestroy() {
    // The load is held for as long as the slot lives, not just until the copy is made.
    load_.release();
}

} // namespace tromo
