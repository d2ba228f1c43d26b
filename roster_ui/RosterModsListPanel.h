#pragma once

#include "data/Definitions.h"
#include "data/Mod.h"
#include "data/Tile.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"
#include "roster_ui/ModsColumn.h"

#include <optional>
#include <string>
#include <vector>

namespace tromo::platform {
class Button;
}

namespace tromo {

class RosterModsItem;

// The list of the mods popup: the user's unassigned mods, selectable, above the tile's own mods, which
// are not. A selection makes the assign button usable.
class RosterModsListPanel : public platform::Component {
    TROMO_COMPONENT(RosterModsListPanel)
public:
    // Content keys of the entry and separator templates.
    std::string itemPrefab = "RosterModsItem";
    std::string sepPrefab = "ModsSeparator";
    platform::Ref<platform::GameObject> itemParents;
    platform::Ref<platform::Button> assignButton;
    std::vector<platform::Ref<platform::GameObject>> items;
    std::vector<platform::Ref<platform::GameObject>> seps;
    // Recorded by the filter buttons; the list shows every mod whatever it says.
    FILTER_TYPE currentFilterType = FILTER_TYPE::ALL;
    std::optional<Mod> selectedMod;

    // Fills the list for the tile once the templates have arrived.
    void init(const Tile& tile);
    void onItemToggle(RosterModsItem& item, bool check);
    void OnAssignButtonClicked();
    void filterTypeChanged(FILTER_TYPE fType);
    void onRegisterClicked();

    // The entries' components, in list order.
    std::vector<RosterModsItem*> entries() const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    platform::Routine fill(Tile tile);
    void addEntry(const Mod& mod, bool assigned);

    ModsColumn column_;
    std::vector<platform::Subscription> toggleSubscriptions_;
};

} // namespace tromo
