#pragma once

#include "app/BasePopup.h"
#include "data/Tile.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "roster_ui/RowTemplate.h"
#include "roster_ui/TTNItem.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tromo::platform {
class Button;
class ToggleGroup;
} // namespace tromo::platform

namespace tromo {

// A popup to choose one of the user's copies of a design; the choice is stored as the design's chosen
// copy and announced when the select button confirms it.
class TTNListPopup : public BasePopup {
    TROMO_COMPONENT(TTNListPopup)
public:
    static platform::Ref<TTNListPopup> instance;

    platform::Ref<platform::ToggleGroup> contentToggleGroup;
    // The content key of the item template.
    std::string itemPrefab = "TTNItem";
    platform::Ref<platform::Button> SelectBtn;
    std::vector<platform::Ref<TTNItem>> toggleItems;
    Tile* currentTile = nullptr;
    Tile* selectedTile = nullptr;
    platform::Event<Tile&> OnTileSelected;

    // Opens nothing for an empty list. The tiles belong to the caller and must outlive the popup.
    static void Create(std::vector<Tile*> tiles, Tile* cTile, std::function<void(TTNListPopup&)> onCompleted);

    void init(std::vector<Tile*> tiles, Tile* cTile);
    void close();
    void deregisterSelection();
    void onSelectBtnClicked();

protected:
    void OnDestroy() override;

private:
    platform::Routine build(std::vector<Tile*> tiles);
    void showSelection();

    RowTemplate template_;
    std::optional<platform::RoutineHandle> building_;
    std::vector<platform::Subscription> toggled_;
};

} // namespace tromo
