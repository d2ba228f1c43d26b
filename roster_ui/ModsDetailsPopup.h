#pragma once

#include "app/BasePopup.h"
#include "data/Tile.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "roster_ui/ModsColumn.h"

#include <string>
#include <vector>

namespace tromo::platform {
class Text;
}

namespace tromo {

// The mods on a tile, read only.
class ModsDetailsPopup : public BasePopup {
    TROMO_COMPONENT(ModsDetailsPopup)
public:
    platform::Ref<platform::Text> titleTMP;
    platform::Ref<platform::Text> subTitleTMP;
    // Content keys of the entry and separator templates.
    std::string itemPrefab = "ModsDetailsPopupItem";
    std::string sepPrefab = "ModsSeparator";
    platform::Ref<platform::GameObject> itemParents;
    static platform::Ref<ModsDetailsPopup> instance;
    std::vector<platform::Ref<platform::GameObject>> items;
    std::vector<platform::Ref<platform::GameObject>> seps;
    Tile tile;

    // Replaces the mod details shown with those of this tile.
    static void Create(Tile tile);

    // Shows the tile's titles at once and its mods once the templates have arrived.
    void init(const Tile& newTile);
    void close();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    platform::Routine fill();

    ModsColumn column_;
};

} // namespace tromo
