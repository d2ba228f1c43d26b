/*
 * Shows a list of features through a pool of entries. SetTromos stops a fill still under way,
 * hides every kept entry and starts a new fill. That fill gives each feature the entry at the same
 * position, shows it again and makes an entry only past the end of the pool, so surplus entries
 * stay hidden until a longer list needs them.
 */
#include "roster_ui/RosterTromos.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"

namespace tromo {

using namespace platform;

void RosterTromos::bind(TypeBuilder<RosterTromos>& b) {
    b.TROMO_FIELD(itemPrefab);
}

void RosterTromos::SetTromos(std::vector<MasterTileTromo> tromos) {
    if (filling_)
        StopRoutine(*std::exchange(filling_, std::nullopt));
    for (const Ref<RosterTromoItem>& item : items)
        if (RosterTromoItem* i = item.get())
            i->gameObject().SetActive(false);
    filling_ = StartRoutine(fill(std::move(tromos)));
}

Routine RosterTromos::fill(std::vector<MasterTileTromo> tromos) {
    Ref<RosterTromos> self(this);
    // The template is needed only when the pool is too small; otherwise the fill runs on without
    // waiting.
    if (items.size() < tromos.size()) {
        const auto load = template_.load(itemPrefab);
        co_await load;
        if (!self)
            co_return;
        // A failed load does not end the fill: kept entries still take their features, and the
        // loop stops at the first entry it would have to make.
        if (!load.succeeded())
            Log::error("the feature list cannot load its entry template " + itemPrefab);
    }
    filling_.reset();
    float y = 0;
    for (std::size_t k = 0; k < tromos.size(); ++k) {
        if (k == items.size()) {
            GameObject* object = template_.make(gameObject());
            RosterTromoItem* made = object ? object->GetComponent<RosterTromoItem>() : nullptr;
            if (!made)
                break;
            items.emplace_back(made);
        }
        RosterTromoItem* item = items[k].get();
        if (!item)
            continue;
        item->SetTromo(tromos[k]);
        item->SetIndex(static_cast<int>(k));
        item->gameObject().SetActive(true);
        // Entries of height 40 and 60 put the first three at y 0, -40 and -100.
        if (RectTransform* rect = item->gameObject().rectTransform()) {
            rect->anchoredPosition.y = y;
            y -= rect->sizeDelta.y;
        }
    }
}

void RosterTromos::OnDestroy() {
    template_.release();
}

} // namespace tromo
