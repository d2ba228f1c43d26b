/*
 * Loads two templates and stacks copies of them downwards under a parent. Callers use load, await
 * templatesLoaded, then clear and add. The height used so far is carried in filled_ from one
 * placement to the next, so an instance serves one parent at a time, while the lists of placed
 * objects belong to the caller.
 */
#include "roster_ui/ModsColumn.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Services.h"

namespace tromo {

using namespace platform;

void ModsColumn::load(const std::string& itemKey, const std::string& sepKey) {
    ContentCatalogue* content = services().content;
    if (!content) {
        Log::error("the mods list has no content catalogue for its templates");
        return;
    }
    // A handle that is already valid is kept, so loading again with another key does not replace
    // it.
    if (!itemLoad_.isValid())
        itemLoad_ = content->load<PrefabAsset>(itemKey);
    if (!sepLoad_.isValid())
        sepLoad_ = content->load<PrefabAsset>(sepKey);
}

// A failed load is logged but not passed on, and a handle that was not loaded ends the wait at
// once. The outcome has to be read from ready, as add does.
Routine ModsColumn::templatesLoaded() {
    for (AssetHandle<PrefabAsset>* load : {&itemLoad_, &sepLoad_}) {
        if (!load->isValid())
            co_return;
        const auto op = load->operation();
        co_await op;
        if (!op.succeeded())
            Log::error("a mods list template did not load: " + op.error().describe());
    }
}

bool ModsColumn::ready() const {
    return itemLoad_.isValid() && sepLoad_.isValid() && itemLoad_.succeeded() && sepLoad_.succeeded();
}

void ModsColumn::release() {
    itemLoad_.release();
    sepLoad_.release();
}

void ModsColumn::clear(std::vector<Ref<GameObject>>& entries, std::vector<Ref<GameObject>>& seps) {
    Engine& engine = Engine::current();
    for (auto* list : {&entries, &seps}) {
        for (const Ref<GameObject>& object : *list) {
            if (GameObject* o = object.get()) {
                // Gone from the layout at once, though the engine destroys it at the end of the frame.
                o->SetActive(false);
                engine.Destroy(o);
            }
        }
        list->clear();
    }
    filled_ = 0;
}

GameObject* ModsColumn::add(GameObject& parent, std::vector<Ref<GameObject>>& entries,
                            std::vector<Ref<GameObject>>& seps) {
    if (!ready())
        return nullptr;
    // The separator is placed before the entry because place stacks in call order.
    if (!entries.empty()) {
        if (GameObject* sep = place(parent, sepLoad_))
            seps.emplace_back(sep);
    }
    GameObject* entry = place(parent, itemLoad_);
    if (entry)
        entries.emplace_back(entry);
    return entry;
}

GameObject* ModsColumn::place(GameObject& parent, const AssetHandle<PrefabAsset>& load) {
    GameObject* object = Instantiate(load.result()->prefab, &parent);
    if (!object)
        return nullptr;
    if (RectTransform* rect = object->rectTransform()) {
        rect->anchorMin = {0, 1};
        rect->anchorMax = {1, 1};
        rect->pivot = {0.5f, 1};
        // With anchors and pivot on the top edge, y is minus the height already used. Entries 100
        // high and separators 10 high get 0, -100, -110, -210 in turn.
        rect->anchoredPosition = {0, -filled_};
        // Both anchors share one y, which is what makes sizeDelta.y the object's full height.
        filled_ += rect->sizeDelta.y;
    }
    // A parent anchored at one height (a scroll list's content) grows with its column.
    if (RectTransform* holder = parent.rectTransform(); holder && holder->anchorMin.y == holder->anchorMax.y)
        holder->sizeDelta.y = filled_;
    return object;
}

} // namespace tromo
