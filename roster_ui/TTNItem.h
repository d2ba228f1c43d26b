#pragma once

#include "data/Tile.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "roster_ui/RowTemplate.h"

#include <vector>

namespace tromo::platform {
class GameObject;
class Text;
class Toggle;
class ToggleGroup;
} // namespace tromo::platform

namespace tromo {

// One copy in a list of the user's copies of a design: its id on a toggle, highlighted while chosen.
class TTNItem : public platform::Component {
    TROMO_COMPONENT(TTNItem)
public:
    platform::Ref<platform::GameObject> backgroundObj;
    platform::Ref<platform::Text> text;
    platform::Color selectColor{0.055f, 0.102f, 0.169f, 1};
    platform::Color notSelectColor{1, 1, 1, 1};
    // The copy shown; it belongs to the list's owner.
    Tile* tile = nullptr;

    void init(Tile& shown);
    // One item per tile under `parent`, made from the loaded `rows`, stacked downwards in `group`; only
    // the item of `current` is on, switched without notice. Items that cannot be made are left out.
    static std::vector<TTNItem*> makeList(const RowTemplate& rows, platform::GameObject& parent,
                                          platform::ToggleGroup* group, const std::vector<Tile*>& tiles,
                                          const Tile* current);
    // Destroys the items of a list and forgets them.
    static void destroyList(std::vector<platform::Ref<TTNItem>>& items);
    void onValueChanged(bool isOn);
    platform::Toggle* toggle() const;

protected:
    void Awake() override;

private:
    platform::Subscription toggled_;
};

} // namespace tromo
