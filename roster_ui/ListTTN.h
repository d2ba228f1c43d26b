#pragma once

#include "data/Tile.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"
#include "roster_ui/RowTemplate.h"
#include "roster_ui/TTNItem.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tromo::platform {
class Toggle;
class ToggleGroup;
} // namespace tromo::platform

namespace tromo {

// A chooser among the user's copies of a design, embedded in a screen. Choosing a copy stores it as
// the design's chosen copy (its id under the SKU text) and reports it at once.
class ListTTN : public platform::Component {
    TROMO_COMPONENT(ListTTN)
public:
    platform::Ref<platform::ToggleGroup> contentToggleGroup;
    // The content key of the item template.
    std::string itemPrefab = "TTNItem";
    std::vector<platform::Ref<TTNItem>> toggleItems;
    Tile* currentTile = nullptr;
    platform::Ref<platform::Toggle> currentToggle;
    std::function<void(Tile&)> OnTileSelected;
    Tile* selectedTile = nullptr;

    // The tiles belong to the caller and must outlive the list's items.
    void init(std::vector<Tile*> tiles, Tile* cTile);
    // Scrolls the list this sits in so that `target` stands near the top of its view.
    void SnapTo(platform::RectTransform& target);
    // Scrolls the current copy into view (nothing without one).
    void FocusCurrent();

protected:
    void OnDestroy() override;

private:
    platform::Routine build(std::vector<Tile*> tiles);
    void onItemToggled(TTNItem& item, bool on);

    RowTemplate template_;
    std::optional<platform::RoutineHandle> building_;
    std::vector<platform::Subscription> toggled_;
};

} // namespace tromo
