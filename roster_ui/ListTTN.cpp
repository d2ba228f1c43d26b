/*
 * Builds one toggle item per tile once the item template has loaded, then turns toggle events into
 * a stored and reported choice. Calling init drops the former list and starts build, which makes
 * the items and subscribes to them; after that onItemToggled keeps selectedTile and currentToggle
 * up to date. FocusCurrent scrolls to the toggle that was last switched on.
 */
#include "roster_ui/ListTTN.h"

#include "app/Utils.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Services.h"
#include "platform/store/Preferences.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"

namespace tromo {

using namespace platform;

void ListTTN::bind(TypeBuilder<ListTTN>& b) {
    b.TROMO_FIELD(contentToggleGroup).TROMO_FIELD(itemPrefab).TROMO_METHOD(FocusCurrent);
}

void ListTTN::init(std::vector<Tile*> tiles, Tile* cTile) {
    // A build still waiting for its template is stopped first, or it would add its items to the
    // new list as well.
    if (building_)
        StopRoutine(*std::exchange(building_, std::nullopt));
    toggled_.clear();
    TTNItem::destroyList(toggleItems);
    currentTile = cTile;
    selectedTile = nullptr;
    currentToggle = nullptr;
    building_ = StartRoutine(build(std::move(tiles)));
}

Routine ListTTN::build(std::vector<Tile*> tiles) {
    // The component can be destroyed during the wait, so no member is touched after it until this
    // Ref has been checked.
    Ref<ListTTN> self(this);
    const auto load = template_.load(itemPrefab);
    co_await load;
    if (!self)
        co_return;
    building_.reset();
    ToggleGroup* group = contentToggleGroup.get();
    GameObject* parent = group ? &group->gameObject() : &gameObject();
    if (!load.succeeded()) {
        Log::error("the copy list cannot load its item template " + itemPrefab);
        co_return;
    }
    // The current copy is chosen before anyone listens, so building the list stores and reports nothing.
    for (TTNItem* item : TTNItem::makeList(template_, *parent, group, tiles, currentTile)) {
        if (item->tile == currentTile) {
            selectedTile = currentTile;
            currentToggle = item->toggle();
        }
        toggleItems.emplace_back(item);
    }
    for (const Ref<TTNItem>& item : toggleItems) {
        TTNItem* i = item.get();
        if (!i)
            continue;
        toggled_.push_back(i->toggle()->onValueChanged.subscribe([this, ref = Ref<TTNItem>(i)](bool on) {
            if (TTNItem* target = ref.get())
                onItemToggled(*target, on);
        }));
    }
}

void ListTTN::onItemToggled(TTNItem& item, bool on) {
    Tile* tile = item.tile;
    if (!tile)
        return;
    // Going from copy A to copy B may report A's off before or after B's on. The off clears the
    // choice only while A is still selected, so when it comes second B stays chosen.
    if (!on) {
        if (selectedTile == tile)
            selectedTile = nullptr;
        return;
    }
    selectedTile = tile;
    currentToggle = item.toggle();
    // Stored before the report, so a listener that reads the preference finds the new id.
    if (Preferences* prefs = services().preferences)
        prefs->setString(tile->getSKU(), tile->_id);
    if (OnTileSelected)
        OnTileSelected(*tile);
}

void ListTTN::OnDestroy() {
    template_.release();
}

void ListTTN::SnapTo(RectTransform& target) {
    constexpr float kSnapOffset = 700;
    if (ScrollRect* list = GetComponentInParent<ScrollRect>())
        Utils::scrollToShow(*list, target, kSnapOffset);
}

void ListTTN::FocusCurrent() {
    Toggle* current = currentToggle.get();
    if (RectTransform* target = current ? current->gameObject().rectTransform() : nullptr)
        SnapTo(*target);
}

} // namespace tromo
