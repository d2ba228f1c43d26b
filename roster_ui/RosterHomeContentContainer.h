#pragma once

#include "data/Definitions.h"
#include "data/Roster.h"
#include "data/Tile.h"
#include "platform/content/Assets.h"
#include "platform/content/ContentCatalogue.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"
#include "roster_api/RosterManager.h"
#include "roster_ui/CollationRanks.h"

#include <functional>
#include <unordered_map>
#include <optional>
#include <string>
#include <vector>

namespace tromo::platform {
class GameObject;
class InputField;
class RectTransform;
class ScrollRect;
class Slider;
class Text;
class Transform;
} // namespace tromo::platform

namespace tromo {

class RosterItem;

// The roster page: every catalogue design as an item of a grid, the user's copies grouped into their
// design's item. Owned items come first (demo items, then favourites, then the rest by the chosen sort),
// the designs the user does not own after them, greyed. The page also searches by name, filters by the
// sort popup's second-level lists, finds the user's tiles by id and looks any tile up by its barcode.
//
// The grid may hold thousands of items. Each is built once, but only the items in the list's viewport
// (and a row above and below) are active and hold their picture; the rest are switched off and placed
// only when they scroll into view, so a frame costs the same with fifty items or twenty thousand.
class RosterHomeContentContainer : public platform::Component {
    TROMO_COMPONENT(RosterHomeContentContainer)
public:
    static platform::Ref<RosterHomeContentContainer> instance;

    ROSTER_SORT_TYPE currentSortType = ROSTER_SORT_TYPE::All;
    std::string currentSearchFilterKeyword;
    std::string currentFindBarcodeKeyword;

    platform::Ref<platform::ScrollRect> scrollRect;
    // The tile-lookup result panel.
    platform::Ref<platform::GameObject> searchTTNResult;
    platform::Ref<platform::GameObject> contentContainer;
    platform::Ref<platform::GameObject> loading;
    platform::Ref<platform::Slider> loadingSlider;
    // Content key of the item template.
    std::string itemPrefab = "RosterItem";
    platform::Ref<platform::RectTransform> itemContainer;
    platform::Ref<platform::Text> descriptionTxt;
    platform::Ref<platform::InputField> searchInputField;
    platform::Ref<platform::Text> SearchFilterButtonText;
    platform::Ref<platform::InputField> findBarcodeInputField;
    // Content keys of the mod icons.
    std::vector<std::string> modSprites;

    // The grid: columns, cell size and gaps in layout units.
    int columns = 3;
    platform::Vector2 cellSize{320, 430};
    platform::Vector2 spacing{24, 24};
    platform::Vector2 padding{36, 24};
    // Items built per frame while the page is being built.
    int itemsPerFrame = 1;

    std::vector<RosterItem*> allItems;
    std::vector<RosterItem*> allActiveItems;
    std::vector<RosterItem*> displayItems;
    std::vector<RosterItem*> demoItems;
    std::optional<platform::RoutineHandle> initCoroutine;
    std::vector<std::string> unassignedSkus;
    int allTileCount = 0;

    // Fills the tile-lookup panel with a lookup's answer; the tile details fill it. Empty: the panel only
    // shows.
    static std::function<void(platform::GameObject& panel, const RosterManager::TileInfo&)> showTileInfo;
    // The newly-acquired-tile popup: whether one exists or is on its way, and how to open one for an item.
    // Without `open`, new tiles wait in the roster client's list.
    struct NewTilePopupSlot {
        std::function<bool()> exists;
        std::function<void(RosterItem&)> open;
    };
    static NewTilePopupSlot newTilePopup;

    platform::Routine init();
    void UpdateDisplay(const Roster& result);
    void refreshRosterList();
    // Marks every copy of the item, stores the mark at the roster API for each of the user's own copies
    // (demo copies stay local), and moves the item among the favourites at once.
    void setFavorite(RosterItem& item, bool favorite);
    void sort(ROSTER_SORT_TYPE type);
    void searchFilter(std::string keyword);
    void updateDisplayItems(const std::vector<RosterItem*>& filteredItems);
    void Search();
    void onSearchFilterClick();
    void onSortTypeChanged(ROSTER_SORT_TYPE type, std::string searchValue);
    void FindBarcode();
    void FindLocalRosterWithBarcode();
    void OnGetTileInfo(const RosterManager::TileInfo& result);
    RosterItem* getItemByTile(const Tile* tile);
    std::string getModSpriteFromType(std::string_view mType) const;
    void scrollTo(const platform::Transform& trans);
    void scrollToTop();

    // The items in grid order, as shown.
    const std::vector<RosterItem*>& gridItems() const { return grid_; }
    // The items active now because they are in view.
    const std::vector<RosterItem*>& itemsInView() const { return inView_; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    RosterItem* buildItem(const platform::Prefab& prefab, const PicturePtr& sprite);
    // Displays the page's copy of the roster's tiles (UpdateDisplay steps 1 to 4).
    void showTiles();
    void orderItems();
    void layoutGrid();
    void cullItems();
    void announceNewTiles();
    void showList(bool show);
    void clearFindBarcodeField();
    void setSearchField(const std::string& text);
    void indexItems();

    // The tiles of the roster shown, demo tiles first; the items point into it.
    std::vector<Tile> rosterTiles_;
    // Every item in display order, and the shown ones by grid cell.
    std::vector<RosterItem*> order_;
    std::vector<RosterItem*> grid_;
    std::vector<RosterItem*> inView_;
    int viewFirst_ = -1, viewLast_ = -1;
    bool layoutDirty_ = true;
    // Loose SKU form to the items of allItems that carry it.
    std::unordered_map<std::string, std::vector<RosterItem*>> bySku_;
    std::unordered_map<const RosterItem*, int> listIndex_;
    CollationRanks ranks_;
    platform::AssetHandle<platform::PrefabAsset> itemLoad_;
    platform::Subscription rosterSubscription_, tileInfoSubscription_;
};

std::string_view rosterSortTypeName(ROSTER_SORT_TYPE type);
// The type's name as the screens show it: "_" written as "-".
std::string rosterSortTypeText(ROSTER_SORT_TYPE type);

} // namespace tromo
