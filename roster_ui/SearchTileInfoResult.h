#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"
#include "roster_api/RosterManager.h"
#include "roster_ui/RowTemplate.h"
#include "roster_ui/TileHistoryRow.h"

#include <string>
#include <vector>

namespace tromo::platform {
class GameObject;
class Image;
class Text;
} // namespace tromo::platform

namespace tromo {

// The answer to a barcode lookup at the roster API: the tile's artwork, id, player, level and owner,
// and its ownership history as a table; or only the message the API answered with.
class SearchTileInfoResult : public platform::Component {
    TROMO_COMPONENT(SearchTileInfoResult)
public:
    platform::Ref<platform::Text> message;
    platform::Ref<platform::GameObject> infoContainerObject;
    platform::Ref<platform::Image> tileImg;
    platform::Ref<platform::Text> tileId;
    platform::Ref<platform::Text> player;
    platform::Ref<platform::Text> level;
    platform::Ref<platform::Text> owner;
    platform::Ref<platform::GameObject> historyContainer;
    platform::Ref<platform::GameObject> historyTableContainer;
    // The content key of the row template.
    std::string historyPrefab = "TileHistoryRow";
    std::vector<platform::Ref<TileHistoryRow>> historyRows;

    void SetTileInfo(const RosterManager::TileInfo& tileInfo);

    // Shows a lookup's answer in `panel`: through the result component below it, which is made there
    // from its template the first time.
    static void showIn(platform::GameObject& panel, const RosterManager::TileInfo& tileInfo);

protected:
    void OnDestroy() override;

private:
    platform::Routine fillHistory(std::vector<RosterManager::TileInfo::TileHistory> history);
    void clearHistory();

    RowTemplate rowTemplate_;
    std::optional<platform::RoutineHandle> filling_;
};

} // namespace tromo
