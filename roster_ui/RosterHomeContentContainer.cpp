/*
 * Builds roster items from the demo pictures and player icons, hands the roster's tiles out to
 * them and shows the result as a scrolling grid. showTiles binds tiles to items, sort orders the
 * item lists, orderItems joins them, layoutGrid numbers the shown items, and cullItems places and
 * switches on those near the viewport. init builds the items over several frames, and while
 * initCoroutine is set UpdateDisplay ignores rosters. The items point into rosterTiles_, so
 * replacing that vector has to be followed by showTiles.
 */
#include "roster_ui/RosterHomeContentContainer.h"

#include "app/Utils.h"
#include "data/PlayerPrefConstants.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Services.h"
#include "platform/store/Preferences.h"
#include "platform/text/TextHelpers.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "roster_ui/RosterItem.h"
#include "roster_ui/RosterSortPopup.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_set>

namespace tromo {

using namespace platform;

Ref<RosterHomeContentContainer> RosterHomeContentContainer::instance;
// This hook and newTilePopup may be unset; OnGetTileInfo and announceNewTiles test them before
// calling.
std::function<void(GameObject&, const RosterManager::TileInfo&)> RosterHomeContentContainer::showTileInfo;
RosterHomeContentContainer::NewTilePopupSlot RosterHomeContentContainer::newTilePopup;

void RosterHomeContentContainer::bind(TypeBuilder<RosterHomeContentContainer>& b) {
    b.TROMO_FIELD(scrollRect)
        .TROMO_FIELD(searchTTNResult)
        .TROMO_FIELD(contentContainer)
        .TROMO_FIELD(loading)
        .TROMO_FIELD(loadingSlider)
        .TROMO_FIELD(itemPrefab)
        .TROMO_FIELD(itemContainer)
        .TROMO_FIELD(descriptionTxt)
        .TROMO_FIELD(searchInputField)
        .TROMO_FIELD(SearchFilterButtonText)
        .TROMO_FIELD(findBarcodeInputField)
        .TROMO_FIELD(modSprites)
        .TROMO_FIELD(columns)
        .TROMO_FIELD(cellSize)
        .TROMO_FIELD(spacing)
        .TROMO_FIELD(padding)
        .TROMO_FIELD(itemsPerFrame)
        .TROMO_METHOD(refreshRosterList)
        .TROMO_METHOD(Search)
        .TROMO_METHOD(onSearchFilterClick)
        .TROMO_METHOD(FindBarcode)
        .TROMO_METHOD(FindLocalRosterWithBarcode)
        .TROMO_METHOD(scrollToTop);
}

std::string_view rosterSortTypeName(ROSTER_SORT_TYPE type) {
    switch (type) {
    case ROSTER_SORT_TYPE::All: return "All";
    case ROSTER_SORT_TYPE::NAME: return "NAME";
    case ROSTER_SORT_TYPE::LEVEL: return "LEVEL";
    case ROSTER_SORT_TYPE::TEAM: return "TEAM";
    case ROSTER_SORT_TYPE::SEASON: return "SEASON";
    case ROSTER_SORT_TYPE::SERIES: return "SERIES";
    case ROSTER_SORT_TYPE::PLAYER_TYPE: return "PLAYER_TYPE";
    case ROSTER_SORT_TYPE::CP: return "CP";
    case ROSTER_SORT_TYPE::DATE: return "DATE";
    }
    return "All";
}

// Used for the sort button's label: PLAYER_TYPE is shown as PLAYER-TYPE.
std::string rosterSortTypeText(ROSTER_SORT_TYPE type) {
    std::string text(rosterSortTypeName(type));
    std::replace(text.begin(), text.end(), '_', '-');
    return text;
}

namespace {

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    // Both positions are inclusive, hence the + 1: in " ab " first is 1 and last is 2, which gives
    // a length of 2. Text made of blanks alone has already returned empty.
    return std::string(text.substr(first, last - first + 1));
}

// The content keys of the demo pictures by picture name: a demo picture is named by its SKU, like the
// front picture of the design, and so sits in the catalogue under a key of its own.
std::unordered_map<std::string, std::string> demoPictureKeys() {
    std::unordered_map<std::string, std::string> keys;
    if (ContentCatalogue* content = services().content) {
        // The stem drops the folder and the extension, so a path ending in icons/X1.png is stored
        // under X1. When two entries share a stem, emplace keeps the first.
        for (const ContentEntry* entry : content->withLabel("DemoIcons"))
            keys.emplace(std::filesystem::path(entry->path).stem().string(), entry->key);
    }
    return keys;
}

} // namespace

void RosterHomeContentContainer::Awake() { instance = this; }

void RosterHomeContentContainer::Start() {
    if (GameObject* content = contentContainer.get()) content->SetActive(false);
    if (GameObject* panel = searchTTNResult.get()) panel->SetActive(false);
    if (Text* description = descriptionTxt.get()) description->gameObject().SetActive(false);
    RosterManager* roster = RosterManager::instance.get();
    if (!roster) {
        Log::error("the roster page needs the roster client");
        return;
    }
    // A roster that arrives during the build is passed over by UpdateDisplay; init fetches the
    // client's latest one itself when it ends.
    rosterSubscription_ = roster->onGetRoster.subscribe([this](const Roster& result) { UpdateDisplay(result); });
    tileInfoSubscription_ =
        roster->OnGetTileInfo.subscribe([this](const RosterManager::TileInfo& info) { OnGetTileInfo(info); });
    // The roster client runs the build, so that it goes on while the page is switched off behind another
    // page of the home screen.
    initCoroutine = roster->StartRoutine(init());
}

void RosterHomeContentContainer::OnDestroy() {
    // The build runs on the roster client, so the page's destruction does not end it by itself.
    // Once the build has finished, initCoroutine is empty and there is nothing to stop.
    if (initCoroutine) {
        if (RosterManager* roster = RosterManager::instance.get()) roster->StopRoutine(*initCoroutine);
        initCoroutine.reset();
    }
    rosterSubscription_ = {};
    tileInfoSubscription_ = {};
    itemLoad_.release();
    // Cleared only while it still names this page, so an old page destroyed late does not
    // unregister a newer one.
    if (instance.get() == this) instance = nullptr;
}

// The routine can outlive the page, since the roster client runs it. That is why self is tested
// after each co_await, before a member is read.
Routine RosterHomeContentContainer::init() {
    Ref<RosterHomeContentContainer> self(this);
    RosterManager* roster = RosterManager::instance.get();
    if (!roster) co_return;
    unassignedSkus = roster->allSKUs();
    // Both lists are copied, so a change of the client's lists during the waits cannot upset the
    // indices used below.
    const std::vector<PicturePtr> demoSprites = roster->demoSprites();
    const std::vector<PicturePtr> icons = roster->playerIconSprites;
    allTileCount = static_cast<int>(demoSprites.size() + icons.size());

    for (RosterItem* item : demoItems) Engine::current().Destroy(&item->gameObject());
    for (RosterItem* item : allItems) Engine::current().Destroy(&item->gameObject());
    // These lists hold raw pointers to the destroyed items. They are emptied before the first
    // wait, because announceNewTiles and cullItems walk some of them between the steps of the
    // build.
    allItems.clear();
    demoItems.clear();
    allActiveItems.clear();
    displayItems.clear();
    grid_.clear();
    inView_.clear();

    ContentCatalogue* content = services().content;
    if (!content) co_return;
    // The load is kept in a member so that the template stays held after this routine ends;
    // OnDestroy releases it.
    itemLoad_ = content->load<PrefabAsset>(itemPrefab);
    const auto load = itemLoad_.operation();
    co_await load;
    if (!self) co_return;
    if (!load.succeeded()) {
        Log::error("the roster page cannot load its item template " + itemPrefab + ": " + load.error().describe());
        co_return;
    }
    const Prefab& prefab = load.value()->prefab;
    const auto demoKeys = demoPictureKeys();
    std::unordered_set<std::string> unassigned(unassignedSkus.begin(), unassignedSkus.end());

    int builtThisFrame = 0;
    const std::size_t total = demoSprites.size() + icons.size();
    // One index runs through both lists, demo pictures first: with 3 demo pictures and 10 icons, i
    // = 2 is the last demo picture and i = 3 is icons[0].
    for (std::size_t i = 0; i < total; ++i) {
        const bool demo = i < demoSprites.size();
        const PicturePtr& sprite = demo ? demoSprites[i] : icons[i - demoSprites.size()];
        RosterItem* item = buildItem(prefab, sprite);
        if (item) {
            if (demo) {
                // A demo picture without a DemoIcons entry of its name is still built, with an
                // empty content key.
                auto key = demoKeys.find(sprite->name);
                item->init(sprite, true, key == demoKeys.end() ? std::string() : key->second);
                demoItems.push_back(item);
            } else {
                item->init(sprite, false);
                allItems.push_back(item);
            }
            item->shown = !item->isHidden();
            if (item->shown) displayItems.push_back(item);
            unassigned.erase(sprite->name);
        }
        if (Slider* slider = loadingSlider.get(); slider && allTileCount > 0)
            slider->setValue(static_cast<float>(allItems.size()) / static_cast<float>(allTileCount));
        // Gives the frame back after itemsPerFrame items, or after each item when the setting is
        // below 1.
        if (++builtThisFrame >= std::max(1, itemsPerFrame)) {
            builtThisFrame = 0;
            co_await nextFrame();
            if (!self) co_return;
        }
    }
    if (GameObject* panel = loading.get()) panel->SetActive(false);
    if (GameObject* shownContent = contentContainer.get()) shownContent->SetActive(true);
    co_await nextFrame();
    if (!self) co_return;

    // Has to be emptied before the UpdateDisplay call below, which returns at once while a build
    // is marked as running.
    initCoroutine.reset();
    // Only the SKUs that got no item remain, in the order the client listed them.
    std::erase_if(unassignedSkus, [&](const std::string& sku) { return !unassigned.contains(sku); });
    if (!unassignedSkus.empty())
        Log::warning("ROSTERS: " + std::to_string(unassignedSkus.size()) + " unassigned SKUs");
    indexItems();
    if (RosterManager* current = RosterManager::instance.get()) UpdateDisplay(current->getRosterResult());
}

// Returns null for a null picture or a template without a RosterItem, and init then leaves that
// picture out. In the second case the new object is destroyed again, so that no stray cell stays
// in the container.
RosterItem* RosterHomeContentContainer::buildItem(const Prefab& prefab, const PicturePtr& sprite) {
    if (!sprite) return nullptr;
    RectTransform* container = itemContainer.get();
    GameObject* object = Instantiate(prefab, container ? &container->gameObject() : &gameObject());
    if (!object) return nullptr;
    RosterItem* item = object->GetComponent<RosterItem>();
    if (!item) {
        Log::error("the roster item template " + itemPrefab + " has no RosterItem");
        Engine::current().Destroy(object);
        return nullptr;
    }
    if (RectTransform* rect = object->rectTransform()) {
        // Anchors and pivot sit at the container's top left corner, which is the origin cullItems
        // measures its cell positions from.
        rect->anchorMin = rect->anchorMax = {0, 1};
        rect->pivot = {0, 1};
        rect->sizeDelta = cellSize;
    }
    // Switched on when it scrolls into view.
    object->SetActive(false);
    return item;
}

// Several catalogue items can share a simplified name, so each bySku_ entry is a list. listIndex_
// holds each item's place in allItems and goes stale when that list is reordered, so sort writes
// it again. Demo items are in neither index.
void RosterHomeContentContainer::indexItems() {
    bySku_.clear();
    for (RosterItem* item : allItems) bySku_[item->simpleObjectName()].push_back(item);
    listIndex_.clear();
    for (std::size_t i = 0; i < allItems.size(); ++i) listIndex_[allItems[i]] = static_cast<int>(i);
}

void RosterHomeContentContainer::UpdateDisplay(const Roster& result) {
    if (initCoroutine || (allItems.empty() && demoItems.empty())) return;
    // The items point into this vector, so showTiles has to follow at once and bind them to the
    // new tiles.
    rosterTiles_ = result.AllTiles();
    showTiles();
}

// Binds the tiles of rosterTiles_ to items from scratch, puts back the copy the user chose for
// each design, and sorts. The items store the addresses of the vector's elements, so nothing may
// be added to or removed from rosterTiles_ while they are bound.
void RosterHomeContentContainer::showTiles() {
    // Only the items that held tiles have anything to clear.
    for (RosterItem* item : allActiveItems) item->clearTiles();
    allActiveItems.clear();
    std::unordered_set<RosterItem*> active;
    for (Tile& tile : rosterTiles_) {
        RosterItem* item = getItemByTile(&tile);
        if (!item) {
            Log::info("NOT FOUND item tile:" + tile._id + " - " + tile.getSKU());
            continue;
        }
        item->addTile(&tile);
        // insert reports success only the first time, so an item that holds three copies enters
        // the list once.
        if (active.insert(item).second) allActiveItems.push_back(item);
    }
    Preferences* prefs = services().preferences;
    for (RosterItem* item : allActiveItems) {
        item->shown = !item->isHidden();
        // With a single copy the stored choice can only name the copy already standing for the item.
        if (!prefs || item->tiles.size() < 2 || !item->currentTile) continue;
        // The preference stores a tile id under the design's SKU. If none of the held copies has
        // that id any more, the current copy stays as it is.
        const std::string chosen = prefs->getString(item->currentTile->getSKU());
        if (chosen.empty()) continue;
        for (Tile* t : item->tiles) {
            if (t->_id == chosen) {
                item->currentTile = t;
                item->refreshInfo();
                break;
            }
        }
    }
    // Needed even when the order would not change, because sort also rebuilds the grid from the
    // new tiles.
    sort(currentSortType);
}

void RosterHomeContentContainer::refreshRosterList() {
    // The page's own copy of the roster is shown again: it carries the changes made here since the roster
    // arrived (favourite marks), which the roster client learns only from the next fetch.
    if (!initCoroutine && !(allItems.empty() && demoItems.empty())) showTiles();
    searchFilter(currentSearchFilterKeyword);
}

// Demo copies take the mark on the page only: their ids are left out of the update, and when no
// other copy remains no update is started. The refresh then sorts again, since favourites rank
// ahead of other owned items.
void RosterHomeContentContainer::setFavorite(RosterItem& item, bool favorite) {
    item.setIsFavorite(favorite);
    std::vector<std::string> ids;
    for (const Tile* t : item.tiles)
        if (!t->isDemoRoster) ids.push_back(t->_id);
    if (!ids.empty()) RosterManager::StartUpdateTiles(std::move(ids), favorite);
    refreshRosterList();
}

// Tries looser and looser matches and returns the first hit. A demo tile that finds no demo item
// goes on to the catalogue items like an ordinary tile. The result is null for a null tile, a tile
// without a player, no match, or before items are built.
RosterItem* RosterHomeContentContainer::getItemByTile(const Tile* tile) {
    if (!tile || tile->Player.empty() || (allItems.empty() && demoItems.empty())) return nullptr;
    const std::string sku = tile->getSKU();
    const std::string simpleSku = Picture::simplify(sku);
    // NOTE: a demo tile is looked for among the demo items first. Demo designs share their SKUs with
    // catalogue designs, and a demo copy counted into a catalogue item would light a design the user
    // does not own, or add one to the user's copy count.
    if (tile->isDemoRoster) {
        for (RosterItem* item : demoItems)
            if (looseEqual(item->simpleObjectName(), simpleSku)) return item;
        for (RosterItem* item : demoItems)
            if (looseContains(item->simpleObjectName(), simpleSku)) return item;
    }
    // The first item of allItems, in its present order, whose SKU is loosely equal. (The object name is
    // the SKU, so this is also the test by object name.)
    if (!simpleSku.empty()) {
        // The index spares a walk over all items. Its lists keep the order of the build, so
        // listIndex_ decides which candidate stands first in the present sort: of items at places
        // 40 and 7, the one at 7 is returned.
        if (auto it = bySku_.find(simpleSku); it != bySku_.end()) {
            RosterItem* first = nullptr;
            int firstIndex = 0;
            for (RosterItem* candidate : it->second) {
                const int index = listIndex_[candidate];
                if (!first || index < firstIndex) {
                    first = candidate;
                    firstIndex = index;
                }
            }
            if (first) return first;
        }
    }
    // Next comes an item whose name merely contains the SKU, and last one that contains the
    // player's name, which may be another design of the same player.
    for (RosterItem* item : allItems) {
        if (looseContains(item->simpleObjectName(), simpleSku)) return item;
    }
    const std::string simplePlayer = Picture::simplify(tile->Player);
    for (RosterItem* item : allItems) {
        if (looseContains(item->simpleObjectName(), simplePlayer)) return item;
    }
    return nullptr;
}

// Also brings the page back to its list: the looked-up tile's panel is closed, the barcode field
// emptied and the list switched on. Callers that need the barcode text have to read it first.
void RosterHomeContentContainer::sort(ROSTER_SORT_TYPE type) {
    if (GameObject* panel = searchTTNResult.get()) panel->SetActive(false);
    clearFindBarcodeField();
    showList(true);
    // Stored before the early return, so a sort chosen while no items exist is used when showTiles
    // first runs.
    currentSortType = type;
    if (allItems.empty() && demoItems.empty()) return;

    enum class Direction { Ascending, Descending };
    // Orders a list stably by an integer key made once per item.
    auto orderBy = [](std::vector<RosterItem*>& list, Direction direction, auto keyOf) {
        // Equal keys keep the order they had: allItems sorted by name and then by level stays in
        // name order within each level.
        std::vector<std::pair<std::int64_t, RosterItem*>> keyed;
        keyed.reserve(list.size());
        for (RosterItem* item : list) keyed.emplace_back(keyOf(*item), item);
        if (direction == Direction::Ascending)
            std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first < b.first; });
        else
            std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first > b.first; });
        for (std::size_t i = 0; i < list.size(); ++i) list[i] = keyed[i].second;
    };
    // Text keys rank by the culture-aware order.
    auto byText = [&](std::vector<RosterItem*>& list, auto textOf) {
        std::vector<std::string> texts;
        texts.reserve(list.size());
        for (RosterItem* item : list) texts.emplace_back(textOf(*item));
        // Turning each text into an integer rank lets orderBy handle text as well. The views given
        // to learn point into texts, which therefore stays unchanged until the ranks are read.
        ranks_.learn(std::vector<std::string_view>(texts.begin(), texts.end()));
        std::size_t i = 0;
        std::vector<std::int64_t> keys;
        keys.reserve(list.size());
        for (const std::string& t : texts) keys.push_back(ranks_.rank(t));
        // The key function ignores its item and takes the next prepared key. This holds only
        // because orderBy asks once per item, in list order.
        orderBy(list, Direction::Ascending, [&](RosterItem&) { return keys[i++]; });
    };
    auto name = [](RosterItem& item) { return item.PlayerName(); };
    for (std::vector<RosterItem*>* list : {&allItems, &allActiveItems}) {
        switch (type) {
        case ROSTER_SORT_TYPE::LEVEL:
            orderBy(*list, Direction::Descending, [](RosterItem& item) { return static_cast<std::int64_t>(item.Level()); });
            break;
        case ROSTER_SORT_TYPE::TEAM: byText(*list, [](RosterItem& item) { return item.Team(); }); break;
        case ROSTER_SORT_TYPE::SERIES: byText(*list, [](RosterItem& item) { return item.Series(); }); break;
        case ROSTER_SORT_TYPE::PLAYER_TYPE: byText(*list, [](RosterItem& item) { return item.Type(); }); break;
        case ROSTER_SORT_TYPE::CP:
            orderBy(*list, Direction::Descending, [](RosterItem& item) { return static_cast<std::int64_t>(item.CP()); });
            break;
        case ROSTER_SORT_TYPE::DATE:
            // allItems also contains designs without a copy, so the newest-first date order is
            // used for the active items alone and allItems goes by name.
            if (list == &allActiveItems)
                orderBy(*list, Direction::Descending,
                        [](RosterItem& item) { return item.registeredDateTime().time_since_epoch().count(); });
            else
                byText(*list, name);
            break;
        // All and SEASON are ordered by player name too.
        case ROSTER_SORT_TYPE::All:
        case ROSTER_SORT_TYPE::NAME:
        case ROSTER_SORT_TYPE::SEASON: byText(*list, name); break;
        }
    }
    // Demo items first, then favourites, each group keeping the key order.
    std::stable_sort(allActiveItems.begin(), allActiveItems.end(), [](RosterItem* a, RosterItem* b) {
        const auto rankOf = [](RosterItem* item) { return item->isDemoRoster() ? 0 : item->isFavorite() ? 1 : 2; };
        return rankOf(a) < rankOf(b);
    });
    // getItemByTile settles ties by these places, so they must match the new order before the next
    // tile is looked up.
    for (std::size_t i = 0; i < allItems.size(); ++i) listIndex_[allItems[i]] = static_cast<int>(i);
    orderItems();
    scrollToTop();
}

void RosterHomeContentContainer::orderItems() {
    // The active items in their order, then the demo items that hold no tile, then the rest of allItems.
    order_.clear();
    order_.reserve(allItems.size() + demoItems.size());
    order_.insert(order_.end(), allActiveItems.begin(), allActiveItems.end());
    // Active items are also members of demoItems or allItems; leaving out those with tiles keeps
    // them from being listed twice.
    for (RosterItem* item : demoItems)
        if (item->tiles.empty()) order_.push_back(item);
    for (RosterItem* item : allItems)
        if (item->tiles.empty()) order_.push_back(item);
    layoutGrid();
}

// Numbers the shown items without gaps, so that a filter leaves no holes in the grid. A hidden
// item gets -1, which lies before any visible range, and cullItems therefore switches it off.
void RosterHomeContentContainer::layoutGrid() {
    grid_.clear();
    for (RosterItem* item : order_) {
        item->cell = item->shown ? static_cast<int>(grid_.size()) : -1;
        if (item->shown) grid_.push_back(item);
    }
    const int cols = std::max(1, columns);
    // Rounds up, so a part-filled row counts: 7 items in 3 columns give (7 + 2) / 3 = 3 rows. With
    // a padding of 20, cells 100 high and a spacing of 10, the height is 40 + 3 * 110 = 370.
    const int rows = (static_cast<int>(grid_.size()) + cols - 1) / cols;
    if (RectTransform* container = itemContainer.get())
        container->sizeDelta.y = 2 * padding.y + static_cast<float>(rows) * (cellSize.y + spacing.y);
    // The visible range may have the same bounds as before but hold other items, so cullItems must
    // not skip its next pass.
    layoutDirty_ = true;
}

void RosterHomeContentContainer::searchFilter(std::string keyword) {
    keyword = trimmed(keyword);
    // Blanks at the ends do not count as a change, so typing one neither filters again nor scrolls
    // back to the top.
    if (keyword == currentSearchFilterKeyword) return;
    currentSearchFilterKeyword = keyword;
    // The name search and the barcode search exclude each other; starting one forgets the other's
    // keyword.
    currentFindBarcodeKeyword.clear();
    clearFindBarcodeField();
    const std::string simpleKeyword = Picture::simplify(keyword);
    std::vector<RosterItem*> filtered;
    if (!keyword.empty()) {
        for (RosterItem* item : allItems)
            if (looseContains(item->simplePlayerName(), simpleKeyword)) filtered.push_back(item);
    }
    // An empty list can mean no keyword or no matching name; updateDisplayItems tells them apart
    // by the stored keywords, so these have to be set before the call.
    updateDisplayItems(filtered);
}

// Decides for each item whether it is shown. A filled list is taken as the answer, an empty list
// without keywords shows the whole catalogue, and an empty list with a keyword starts the second
// pass. Catalogue items that report isHidden stay off in all three cases.
void RosterHomeContentContainer::updateDisplayItems(const std::vector<RosterItem*>& filteredItems) {
    showList(true);
    if (GameObject* panel = searchTTNResult.get()) panel->SetActive(false);
    clearFindBarcodeField();
    displayItems.clear();
    for (RosterItem* item : demoItems) item->shown = true;
    const std::unordered_set<const RosterItem*> filtered(filteredItems.begin(), filteredItems.end());
    const bool keywordsEmpty = currentSearchFilterKeyword.empty() && currentFindBarcodeKeyword.empty();
    const std::string simpleKeyword = Picture::simplify(currentSearchFilterKeyword);
    // Demo items make room as soon as the first pass has found something.
    if (!filteredItems.empty())
        for (RosterItem* demo : demoItems) demo->shown = false;
    for (RosterItem* item : allItems) {
        bool on = false;
        if (item->isHidden()) {
            on = false;
        } else if (!filteredItems.empty()) {
            on = filtered.contains(item);
        } else if (keywordsEmpty) {
            on = true;
        } else {
            // The second pass: no player name matched, so the sort type's own field decides.
            switch (currentSortType) {
            case ROSTER_SORT_TYPE::SERIES: on = item->isSeries(simpleKeyword); break;
            case ROSTER_SORT_TYPE::TEAM: on = item->isTeam(simpleKeyword); break;
            case ROSTER_SORT_TYPE::LEVEL: on = item->isLevel(simpleKeyword); break;
            // Sort types without a case of their own, such as NAME or CP, accept a match in name,
            // class, team or level.
            default:
                on = item->isNamed(simpleKeyword) || item->isClass(simpleKeyword) || item->isTeam(simpleKeyword) ||
                     item->isLevel(simpleKeyword);
                break;
            }
        }
        item->shown = on;
        if (on) displayItems.push_back(item);
    }
    if (Text* description = descriptionTxt.get()) {
        description->gameObject().SetActive(displayItems.empty());
        if (displayItems.empty()) description->setText("No Result Found");
    }
    layoutGrid();
    scrollToTop();
}

void RosterHomeContentContainer::Search() {
    InputField* field = searchInputField.get();
    if (!field) return;
    if (trimmed(field->text()) != currentSearchFilterKeyword) searchFilter(field->text());
}

void RosterHomeContentContainer::onSearchFilterClick() { RosterSortPopup::Create(currentSortType); }

void RosterHomeContentContainer::onSortTypeChanged(ROSTER_SORT_TYPE type, std::string searchValue) {
    // Sorting goes first because the filter's second pass picks its field by currentSortType.
    sort(type);
    if (Text* label = SearchFilterButtonText.get()) label->setText(rosterSortTypeText(type));
    // The field is written without a notification, so the filter is run by the call below and not
    // by the field's change event as well.
    setSearchField(searchValue);
    searchFilter(searchInputField ? searchInputField->text() : searchValue);
}

void RosterHomeContentContainer::FindLocalRosterWithBarcode() {
    // Read before sort, which empties the barcode field.
    const std::string k = findBarcodeInputField ? trimmed(findBarcodeInputField->text()) : std::string();
    if (k == currentFindBarcodeKeyword) return;
    sort(ROSTER_SORT_TYPE::All);
    currentSearchFilterKeyword.clear();
    setSearchField("");
    currentFindBarcodeKeyword = k;
    const std::string simpleK = Picture::simplify(k);
    std::vector<RosterItem*> holding;
    for (RosterItem* item : allItems) {
        for (const Tile* t : item->tiles) {
            // Part of an id is enough, compared in simplified form. The break adds an item once
            // even when several of its copies match.
            if (!t->_id.empty() && looseContains(Picture::simplify(t->_id), simpleK)) {
                holding.push_back(item);
                break;
            }
        }
    }
    updateDisplayItems(holding);
}

void RosterHomeContentContainer::FindBarcode() {
    const std::string k = findBarcodeInputField ? trimmed(findBarcodeInputField->text()) : std::string();
    // Only a code of exactly 10 UTF-16 units is asked for; any other length closes the result
    // panel and returns to the list. The answer comes later through OnGetTileInfo.
    if (text::utf16Length(k) != 10) {
        if (GameObject* panel = searchTTNResult.get()) panel->SetActive(false);
        showList(true);
        return;
    }
    currentSearchFilterKeyword.clear();
    setSearchField("");
    RosterManager::GetTileInfo(k);
}

void RosterHomeContentContainer::OnGetTileInfo(const RosterManager::TileInfo& result) {
    // The list gives way to the result panel until a sort, a new filter or a code of another
    // length brings it back.
    showList(false);
    GameObject* panel = searchTTNResult.get();
    if (!panel) return;
    panel->SetActive(true);
    if (showTileInfo) showTileInfo(*panel, result);
}

// The first accepted sprite wins, so the order of modSprites decides between several. An empty
// type or no match gives an empty name.
std::string RosterHomeContentContainer::getModSpriteFromType(std::string_view mType) const {
    if (mType.empty()) return {};
    for (const std::string& icon : modSprites)
        if (Utils::isStringContains(icon, mType)) return icon;
    return {};
}

void RosterHomeContentContainer::scrollTo(const Transform& trans) {
    ScrollRect* list = scrollRect.get();
    RectTransform* container = itemContainer.get();
    if (!list || !container) return;
    // Stops the list's own movement first, so that leftover momentum does not carry it away from
    // the target.
    list->StopMovement();
    const auto* rect = dynamic_cast<const RectTransform*>(&trans);
    const float localY = rect ? rect->anchoredPosition.y : trans.localPosition.y;
    const float listHeight = list->gameObject().rectTransform() ? uiFrame(*list->gameObject().rectTransform()).rect.height : 0;
    const float height = container->sizeDelta.y;
    if (height <= 0) return;
    // Positions run downwards as negative y and 1 is the top of the list. In a container 1000 high
    // with a list height of 200, a target at -400 gives (-400 - 100) / 1000 + 1 = 0.5. Clamping
    // keeps targets near the ends within the scroll range.
    list->setVerticalNormalizedPosition(Clamp01((localY - listHeight / 2) / height + 1));
    layoutDirty_ = true;
}

void RosterHomeContentContainer::scrollToTop() {
    if (ScrollRect* list = scrollRect.get()) {
        list->StopMovement();
        list->setVerticalNormalizedPosition(1);
    }
    layoutDirty_ = true;
}

void RosterHomeContentContainer::showList(bool show) {
    if (ScrollRect* list = scrollRect.get()) list->gameObject().SetActive(show);
}

void RosterHomeContentContainer::clearFindBarcodeField() {
    // Emptied without a notification, since this happens inside sorting and filtering, which a
    // change event could start again.
    if (InputField* field = findBarcodeInputField.get()) field->SetTextWithoutNotify("");
}

void RosterHomeContentContainer::setSearchField(const std::string& text) {
    if (InputField* field = searchInputField.get()) field->SetTextWithoutNotify(text);
}

void RosterHomeContentContainer::Update() { announceNewTiles(); }

// Announces at most one new tile per call, and only once an active item holds its design. Until
// then the tile stays at the front of the queue and is tried again on the next Update.
void RosterHomeContentContainer::announceNewTiles() {
    RosterManager* roster = RosterManager::instance.get();
    if (!roster || roster->newRegisterTiles.empty() || !newTilePopup.open || Utils::hasPopup()) return;
    if (newTilePopup.exists && newTilePopup.exists()) return;
    const Tile& tile = roster->newRegisterTiles.front();
    const std::string sku = tile.getSKU();
    for (RosterItem* item : allActiveItems) {
        for (const Tile* held : item->tiles) {
            // The same design means an equal SKU, or the same player together with the same level.
            const bool sameDesign = Utils::isStringSimpleEqual(held->getSKU(), sku) ||
                                    (Utils::isStringSimpleEqual(held->Player, tile.Player) &&
                                     Utils::isStringSimpleEqual(held->Level, tile.Level));
            if (!sameDesign) continue;
            // Removed before the popup opens, so that the next Update does not announce it again.
            // tile refers to the erased element and must not be read after this line.
            roster->newRegisterTiles.erase(roster->newRegisterTiles.begin());
            newTilePopup.open(*item);
            return;
        }
    }
}

void RosterHomeContentContainer::LateUpdate() { cullItems(); }

// Keeps only the items in rows near the viewport active, so the work follows the size of the view
// and not that of the roster.
void RosterHomeContentContainer::cullItems() {
    RectTransform* container = itemContainer.get();
    ScrollRect* list = scrollRect.get();
    if (!container || !list || !list->gameObject().activeInHierarchy()) return;
    RectTransform* viewport = list->viewport ? list->viewport.get() : list->gameObject().rectTransform();
    if (!viewport) return;
    const float viewHeight = uiFrame(*viewport).rect.height;
    const float rowHeight = cellSize.y + spacing.y;
    const int cols = std::max(1, columns);
    // How far the view's top lies below the first row; at the top of the list it is minus the
    // padding, and firstRow is held at 0. With rows of 110, a view of 500 and an offset of 250,
    // firstRow is 2 - 1 = 1 and lastRow is 7 + 1 = 8. In 3 columns that gives cells 3 to 23, as
    // last is exclusive.
    const float offset = container->anchoredPosition.y - padding.y;
    // One row of margin on either side, so that a fast scroll does not show a gap for a frame.
    const int firstRow = std::max(0, static_cast<int>(std::floor(offset / rowHeight)) - 1);
    const int lastRow = static_cast<int>(std::ceil((offset + viewHeight) / rowHeight)) + 1;
    // Both ends are limited to the grid's size, so a short or empty grid does not put the
    // iterators below past its end.
    const int first = std::min(static_cast<int>(grid_.size()), firstRow * cols);
    const int last = std::min(static_cast<int>(grid_.size()), lastRow * cols);
    // Scrolling within the same rows ends here, without touching an item.
    if (!layoutDirty_ && first == viewFirst_ && last == viewLast_) return;
    layoutDirty_ = false;
    viewFirst_ = first;
    viewLast_ = last;
    // inView_ still holds the previous range, while the cells may already be renumbered. Items
    // that left the range are switched off before the list is replaced; one that only moved within
    // it stays active and gets its new place below.
    for (RosterItem* item : inView_) {
        if (item->cell < first || item->cell >= last) {
            item->gameObject().SetActive(false);
            item->setInView(false);
        }
    }
    inView_.assign(grid_.begin() + first, grid_.begin() + last);
    for (RosterItem* item : inView_) {
        // Cell 7 in 3 columns lies in row 2, column 1. The y position is negated because rows go
        // down from the container's top edge.
        const int row = item->cell / cols, col = item->cell % cols;
        if (RectTransform* rect = item->gameObject().rectTransform())
            rect->anchoredPosition = {padding.x + static_cast<float>(col) * (cellSize.x + spacing.x),
                                      -(padding.y + static_cast<float>(row) * rowHeight)};
        item->gameObject().SetActive(true);
        item->setInView(true);
    }
}

} // namespace tromo
