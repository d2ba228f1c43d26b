/*
 * Builds and drives the entries of a copy list. makeList creates an item for each tile, sets its
 * toggle and then calls init, which takes the label and the colours from that state. Later changes
 * arrive through the subscription made in Awake and pass through the same onValueChanged, so both
 * paths give the same look.
 */
#include "roster_ui/TTNItem.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"

namespace tromo {

using namespace platform;

void TTNItem::bind(TypeBuilder<TTNItem>& b) {
    b.TROMO_FIELD(backgroundObj).TROMO_FIELD(text).TROMO_FIELD(selectColor).TROMO_FIELD(notSelectColor);
}

void TTNItem::Awake() {
    if (Toggle* t = toggle())
        toggled_ = t->onValueChanged.subscribe([this](bool on) { onValueChanged(on); });
}

Toggle* TTNItem::toggle() const {
    return gameObject().GetComponent<Toggle>();
}

void TTNItem::init(Tile& shown) {
    tile = &shown;
    gameObject().setName(shown._id);
    if (Text* label = text.get())
        label->setText(shown._id);
    // Called by hand because makeList sets the toggle without notice, so no event has set the
    // look. An item without a toggle counts as off.
    onValueChanged(toggle() && toggle()->isOn);
}

void TTNItem::destroyList(std::vector<Ref<TTNItem>>& items) {
    for (const Ref<TTNItem>& item : items)
        if (TTNItem* i = item.get())
            Engine::current().Destroy(&i->gameObject());
    items.clear();
}

std::vector<TTNItem*> TTNItem::makeList(const RowTemplate& rows, GameObject& parent, ToggleGroup* group,
                                        const std::vector<Tile*>& tiles, const Tile* current) {
    std::vector<TTNItem*> items;
    float y = 0;
    for (Tile* tile : tiles) {
        // Null tiles are skipped before y moves on, so they leave no gap.
        if (!tile)
            continue;
        GameObject* object = rows.make(parent);
        TTNItem* item = object ? object->GetComponent<TTNItem>() : nullptr;
        Toggle* switched = item ? item->toggle() : nullptr;
        // One unusable copy means the template itself is at fault, so the loop ends instead of
        // failing again for each tile. Items made before it are still returned.
        if (!switched) {
            if (object)
                Engine::current().Destroy(object);
            Log::error("a copy list's item template has no TTNItem with a Toggle");
            break;
        }
        switched->group = group;
        // With a null current tile no item starts switched on, since null tiles never get this
        // far.
        switched->SetIsOnWithoutNotify(tile == current);
        item->init(*tile);
        if (RectTransform* rect = object->rectTransform()) {
            rect->anchoredPosition.y = y;
            y -= rect->sizeDelta.y;
        }
        items.push_back(item);
    }
    return items;
}

void TTNItem::onValueChanged(bool isOn) {
    if (Text* label = text.get())
        label->color = isOn ? selectColor : notSelectColor;
    if (GameObject* background = backgroundObj.get())
        background->SetActive(isOn);
}

} // namespace tromo
