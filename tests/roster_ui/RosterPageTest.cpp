/*
 * Drives the roster page through sorting, searching, favourites, barcode lookups, new tiles, going
 * offline and scrolling, and compares the grid and the requests sent with what the sample roster
 * should give. Each test signs in, opens the page and then calls the page's methods directly.
 * Sorts, searches and favourite moves are read back at once, whereas requests, announcements and
 * scrolling need frames, so those tests step the app first. Order is mostly checked through
 * shownCatalogue, which leaves the demo items out.
 */
#include "tests/roster_ui/RosterPageFixture.h"

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "roster_ui/RosterHeader.h"
#include "roster_ui/RosterItemController.h"
#include "roster_ui/RosterSumUp.h"
#include "roster_ui/RosterSumUpLevel.h"

#include <algorithm>
#include <memory>

namespace tromo::testing {
namespace {

using namespace platform;

// These strings serve both as the object names of the items and as SKUs; they must match the
// designs in the sample roster exactly.
const std::string kAvery = "Avery-Brooks_2023-24_S1_ALL-STAR";
const std::string kZion = "Zion-Hart_2023-24_S1_LEGENDARY";
const std::string kDante = "Dante-Okafor_2023-24_S1_RISING-STAR";
const std::string kJalen = "Jalen-Pierce_2023-24_S1_ROOKIE";
// The eight designs without a tile, in player name order. With the four owned ones above they make
// the catalogue of 12.
const std::vector<std::string> kUnownedByName = {
    "Isaiah-Grant_2024-25_S2_ALL-TIME-GREAT", "Kenji-Arata_2023-24_S2_MVP",   "Luka-Petrovic_2024-25_S1_CHAMPION",
    "Marcus-Vale_2024-25_S2_BASIC",           "Noah-Castellano_2024-25_S1_BASIC", "Rafael-Moreno_2024-25_S1_ALL-PRO",
    "Tesselon-Box_2023-24_S1_BASIC",          "Theo-Lindqvist_2023-24_S2_ALL-HVL"};

using RosterPageTest = RosterPageFixture;

// The items of allItems that the filters show, by name.
std::vector<std::string> shownCatalogue(const RosterHomeContentContainer& page) {
    // Keeps the grid's order. A design with a demo item as well is listed once here, for its
    // catalogue item.
    std::vector<std::string> names;
    for (RosterItem* item : page.gridItems())
        if (!item->isDemoItem()) names.push_back(item->gameObject().name());
    return names;
}

TEST_F(RosterPageTest, DemoItemsFavouritesOwnedThenUnownedGreyedWithCopiesGroupedAndTheStoredCopyStanding) {
    // Stored before the page is built; the key is the design's SKU and the value the _id of the
    // copy chosen for it.
    app().preferences().setString(kAvery, "T000000001");
    signInWithRoster();
    openPage();

    const auto& grid = page->gridItems();
    // 6 demo items and 12 catalogue items; Avery and Zion, for example, appear in both groups.
    ASSERT_EQ(grid.size(), 18u);
    const std::vector<std::string> demoOrder = {kAvery, "Kenji-Arata_2023-24_S2_MVP", "Luka-Petrovic_2024-25_S1_CHAMPION",
                                                "Marcus-Vale_2024-25_S2_BASIC", "Tesselon-Box_2023-24_S1_BASIC", kZion};
    for (std::size_t i = 0; i < demoOrder.size(); ++i) {
        EXPECT_TRUE(grid[i]->isDemoItem() && grid[i]->isDemoRoster()) << i;
        EXPECT_EQ(grid[i]->gameObject().name(), demoOrder[i]);
        EXPECT_EQ(grid[i]->nameTxt->text, "DEMO");
    }
    std::vector<std::string> rest;
    for (std::size_t i = demoOrder.size(); i < grid.size(); ++i) rest.push_back(grid[i]->gameObject().name());
    // Zion leads as the favourite, then come the other owned designs by name and last the unowned
    // ones.
    std::vector<std::string> expected = {kZion, kAvery, kDante, kJalen};
    expected.insert(expected.end(), kUnownedByName.begin(), kUnownedByName.end());
    EXPECT_EQ(rest, expected);

    RosterItem& avery = *item(kAvery);
    ASSERT_EQ(avery.tiles.size(), 2u);
    EXPECT_EQ(avery.tiles[0]->_id, "T000000002") << "newest registration first";
    // The choice changes only currentTile; the tiles list keeps its newest-first order, so the two
    // differ here.
    EXPECT_EQ(avery.currentTile->_id, "T000000001") << "the stored choice stands for the design";
    EXPECT_EQ(avery.controller->numberTxt->text, "2");
    EXPECT_TRUE(avery.controller->numberFrameImg->gameObject().activeSelf());
    // The number frame shows for Avery's two copies and stays hidden for Dante.
    EXPECT_FALSE(item(kDante)->controller->numberFrameImg->gameObject().activeSelf());
    EXPECT_TRUE(item(kZion)->controller->favoriteIcon->activeSelf());
    EXPECT_FALSE(avery.controller->favoriteIcon->activeSelf());

    RosterItem& unowned = *item(kUnownedByName.front());
    EXPECT_TRUE(unowned.tiles.empty());
    // disableMaterial is a colour despite its name: it tints the picture of a design without
    // tiles, while an owned one keeps plain white.
    EXPECT_EQ(unowned.image->color, unowned.disableMaterial);
    EXPECT_FALSE(unowned.controller->gameObject().activeSelf());
    EXPECT_EQ(avery.image->color, Color::white());
}

TEST_F(RosterPageTest, SortKeysOrderOwnedAndUnownedItems) {
    signInWithRoster();
    openPage();
    auto catalogueOrder = [&] {
        std::vector<std::string> names = shownCatalogue(*page);
        return names;
    };
    // The grid is rearranged inside sort itself, so the order is read without stepping a frame.
    page->sort(ROSTER_SORT_TYPE::DATE);
    std::vector<std::string> byDate = {kZion, kJalen, kDante, kAvery};
    byDate.insert(byDate.end(), kUnownedByName.begin(), kUnownedByName.end());
    EXPECT_EQ(catalogueOrder(), byDate) << "owned newest first, unowned by player name";

    page->sort(ROSTER_SORT_TYPE::LEVEL);
    const auto byLevel = catalogueOrder();
    // The copy's "rising star" is no level name as written; the design's own name gives its level.
    const std::vector<std::string> ownedByLevel = {kZion, kAvery, kDante, kJalen};
    EXPECT_EQ(std::vector<std::string>(byLevel.begin(), byLevel.begin() + 4), ownedByLevel);
    // The key orders within each group and never mixes them: this ALL-TIME-GREAT design is at
    // index 4, behind the owned ROOKIE at index 3.
    EXPECT_EQ(byLevel[4], "Isaiah-Grant_2024-25_S2_ALL-TIME-GREAT");
    EXPECT_EQ(byLevel[5], "Rafael-Moreno_2024-25_S1_ALL-PRO");

    page->sort(ROSTER_SORT_TYPE::CP);
    const auto byCp = catalogueOrder();
    // The outer parentheses around the expected vector keep the macro from splitting it at the
    // commas between the braces.
    EXPECT_EQ(std::vector<std::string>(byCp.begin(), byCp.begin() + 4),
              (std::vector<std::string>{kZion, kAvery, kDante, kJalen}));
}

TEST_F(RosterPageTest, SearchSelectsByNameFirstAndTheSortTypesFieldSecond) {
    signInWithRoster();
    openPage();
    // The sort type picks the field searched when the keyword is no player name. demoShown tells
    // whether at least one demo item stays: the name search for Zion leaves none, although Zion
    // has a demo item, while the three field searches do. SERIES "2" is matched against the series
    // alone, or Avery's 2023-24 would be found too.
    struct Case {
        ROSTER_SORT_TYPE type;
        std::string keyword;
        std::vector<std::string> shown;
        bool demoShown;
    };
    const std::vector<Case> cases = {
        {ROSTER_SORT_TYPE::TEAM, "Zion Hart", {kZion}, false},
        {ROSTER_SORT_TYPE::TEAM, "Harbor City Herons", {kAvery, "Noah-Castellano_2024-25_S1_BASIC"}, true},
        {ROSTER_SORT_TYPE::LEVEL, "RISING-STAR", {kDante}, true},
        {ROSTER_SORT_TYPE::SERIES, "2", {"Isaiah-Grant_2024-25_S2_ALL-TIME-GREAT", "Kenji-Arata_2023-24_S2_MVP",
                                         "Marcus-Vale_2024-25_S2_BASIC", "Theo-Lindqvist_2023-24_S2_ALL-HVL"}, true},
    };
    for (const Case& c : cases) {
        // Clears the previous case's keyword, so that each case starts from the full grid.
        page->searchFilter("");
        page->sort(c.type);
        // The added blanks check that the keyword is trimmed before it is compared.
        page->searchFilter("  " + c.keyword + " ");
        auto shown = shownCatalogue(*page);
        // Grid order depends on the sort type, so the names are sorted before comparing; each case
        // must list its names alphabetically.
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, c.shown) << c.keyword;
        const bool demo = std::any_of(page->gridItems().begin(), page->gridItems().end(),
                                      [](RosterItem* i) { return i->isDemoItem(); });
        EXPECT_EQ(demo, c.demoShown) << c.keyword;
        EXPECT_FALSE(page->descriptionTxt->gameObject().activeSelf()) << c.keyword;
    }

    page->searchFilter("qqqq");
    EXPECT_TRUE(shownCatalogue(*page).empty());
    EXPECT_TRUE(page->descriptionTxt->gameObject().activeSelf());
    EXPECT_EQ(page->descriptionTxt->text, "No Result Found");
    page->searchFilter("");
    EXPECT_EQ(shownCatalogue(*page).size(), 12u) << "an empty search shows every item that is not hidden";
    EXPECT_FALSE(page->descriptionTxt->gameObject().activeSelf());

    // This lookup works on the tiles already in the roster: none has T99, and T000000003 is Zion's
    // copy.
    page->findBarcodeInputField->setText("T99");
    page->FindLocalRosterWithBarcode();
    EXPECT_TRUE(shownCatalogue(*page).empty());
    EXPECT_TRUE(page->descriptionTxt->gameObject().activeSelf());
    page->findBarcodeInputField->setText("T000000003");
    page->FindLocalRosterWithBarcode();
    EXPECT_EQ(shownCatalogue(*page), std::vector<std::string>{kZion});
}

TEST_F(RosterPageTest, AFavouriteMovesAtOnceAndIsStoredForEveryOwnCopy) {
    signInWithRoster();
    http().reply("POST", url(ENDPOINTS::UPDATE_TILE), platform::ScriptedHttpClient::ok(R"({"_id": "T000000001"})"));
    openPage();
    RosterItem& avery = *item(kAvery);
    page->setFavorite(avery, true);
    auto order = shownCatalogue(*page);
    // Both are favourites now, so Avery comes ahead of Zion by name.
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 4),
              (std::vector<std::string>{kAvery, kZion, kDante, kJalen}));
    EXPECT_TRUE(avery.controller->favoriteIcon->activeSelf());
    // One request goes out for each copy of the design, in the order of the item's tiles, newest
    // first: T000000002, then T000000001.
    ASSERT_TRUE(app().runUntil([&] { return requestsTo(ENDPOINTS::UPDATE_TILE).size() == 2; }, 3));
    const auto sent = requestsTo(ENDPOINTS::UPDATE_TILE);
    EXPECT_NE(sent[0].body.find(R"("TileId":"T000000002")"), std::string::npos);
    EXPECT_NE(sent[1].body.find(R"("TileId":"T000000001")"), std::string::npos);
    EXPECT_NE(sent[0].body.find(R"("Favorite":true)"), std::string::npos);

    // A roster shown again keeps the marks made here.
    page->refreshRosterList();
    EXPECT_EQ(shownCatalogue(*page).front(), kAvery);

    RosterItem* demo = page->demoItems.front();
    page->setFavorite(*demo, true);
    // The frames give a request time to go out; checked at once, its absence would prove nothing.
    app().step(5);
    EXPECT_EQ(requestsTo(ENDPOINTS::UPDATE_TILE).size(), 2u) << "demo copies are never sent";
}

TEST_F(RosterPageTest, ATenCharacterBarcodeIsLookedUpAndShownInPlaceOfTheList) {
    signInWithRoster();
    http().reply("GET", url(ENDPOINTS::SEARCH_TILE_INFO) + "*", platform::ScriptedHttpClient::ok(R"({
      "Tile": "G000000007", "Player": "Zion Hart", "Level": "LEGENDARY", "Slug": "Zio-23-1-7",
      "Owner": "collector-2", "TromoID": "TR-1002",
      "History": [{"Date": "2024-01-02", "Action": "Register", "Owner": "collector-2"}]})"));
    openPage();
    std::optional<RosterManager::TileInfo> shown;
    // Copies the info into a local, since the hook gets it only by reference and the checks run
    // later.
    RosterHomeContentContainer::showTileInfo = [&](GameObject&, const RosterManager::TileInfo& info) { shown = info; };

    // Nine characters, one too few: no request is made and the list stays in place.
    page->findBarcodeInputField->setText("G00000007");
    page->FindBarcode();
    app().step(3);
    EXPECT_TRUE(requestsTo(ENDPOINTS::SEARCH_TILE_INFO).empty());
    EXPECT_TRUE(page->scrollRect->gameObject().activeSelf());

    page->searchInputField->setText("Zion");
    // Twelve characters with the blanks, ten once trimmed, so this one is looked up and the
    // address carries the trimmed code.
    page->findBarcodeInputField->setText(" G000000007 ");
    page->FindBarcode();
    ASSERT_TRUE(app().runUntil([&] { return shown.has_value(); }, 3));
    const auto sent = requestsTo(ENDPOINTS::SEARCH_TILE_INFO);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].url.find("?TileId=G000000007"), std::string::npos);
    EXPECT_EQ(shown->TromoID, "TR-1002");
    ASSERT_EQ(shown->History.size(), 1u);
    EXPECT_EQ(shown->History[0].Owner, "collector-2");
    EXPECT_TRUE(page->searchTTNResult->activeSelf());
    EXPECT_FALSE(page->scrollRect->gameObject().activeSelf());
    EXPECT_EQ(page->searchInputField->text(), "");

    // Sorting leaves the lookup result and brings the list back.
    page->sort(ROSTER_SORT_TYPE::All);
    EXPECT_FALSE(page->searchTTNResult->activeSelf());
    EXPECT_TRUE(page->scrollRect->gameObject().activeSelf());
}

TEST_F(RosterPageTest, ANewTileIsAnnouncedForItsItemOnceNoPopupIsOpen) {
    signInWithRoster();
    openPage();
    std::vector<std::string> announced;
    bool popupExists = true;
    // The first function tells whether a popup is open, the second announces an item. The first
    // reads popupExists by reference, so changing the flag below takes effect in the next frames.
    RosterHomeContentContainer::newTilePopup = {[&] { return popupExists; },
                                                [&](RosterItem& i) { announced.push_back(i.gameObject().name()); }};
    Tile fresh;
    fresh._id = "T000000009";
    fresh.Player = "Zion Hart";
    fresh.Level = "LEGENDARY";
    fresh.SKU = kZion;
    roster().newRegisterTiles.push_back(fresh);
    Tile unknown = fresh;
    unknown.Player = "Nobody";
    // No item in the catalogue has this SKU, so the tile cannot be announced and stays in
    // newRegisterTiles, while Zion's is taken out.
    unknown.SKU = "Nobody_2023-24_S1_BASIC";
    unknown.Level = "BASIC";
    roster().newRegisterTiles.push_back(unknown);
    app().step(3);
    EXPECT_TRUE(announced.empty()) << "a new-tile popup is still showing";
    popupExists = false;
    app().step(3);
    EXPECT_EQ(announced, std::vector<std::string>{kZion});
    ASSERT_EQ(roster().newRegisterTiles.size(), 1u) << "a tile without an item waits";
    EXPECT_EQ(roster().newRegisterTiles.front()._id, "T000000009");
}

TEST_F(RosterPageTest, HeaderAndSummaryCountTheRoster) {
    signInWithRoster();
    openPage();
    RosterHeader& header = *pageObject->GetComponentInChildren<RosterHeader>(true);
    RosterSumUp& summary = *pageObject->GetComponentInChildren<RosterSumUp>(true);
    EXPECT_EQ(header.tromoIdTxt->text, "TR-0042");
    EXPECT_EQ(header.totalTileTxt->text, "5");
    // The user owns 4 designs and the demo has 6; Avery and Zion are in both, so 4 + 6 - 2 = 8.
    EXPECT_EQ(header.uniqueTileTxt->text, "8") << "distinct designs among the user's and the demo tiles";
    EXPECT_EQ(summary.userId->text, "TROMO ID: TR-0042");
    ASSERT_EQ(summary.levels.size(), 9u);
    // Copies are counted, not designs: both of these are Avery's.
    EXPECT_EQ(summary.levels[LEVEL::ALL_STAR]->numberTxt->text, "2");
    EXPECT_EQ(summary.levels[LEVEL::ALL_STAR]->levelTxt->text, "All-Star");
    // Dante's tile spells its level "rising star", which is no level name, so it is not counted
    // here, although sorting takes the level from the design's name.
    EXPECT_EQ(summary.levels[LEVEL::RISING_STAR]->numberTxt->text, "0");
    EXPECT_EQ(summary.levels[LEVEL::ALL_PRO]->levelTxt->text, "All-Pro");
    EXPECT_EQ(summary.title->text, RosterSumUp::titleText("", 5));

    // The plural starts at two; 0 and 1 both take the singular.
    EXPECT_EQ(RosterSumUp::titleText("Kai", 0),
              "<color=#E54C03>Kai</color> Roster: <font=\"Barlow\"> 0 Tesselon\u2122</font>");
    EXPECT_EQ(RosterSumUp::titleText("Kai", 1),
              "<color=#E54C03>Kai</color> Roster: <font=\"Barlow\"> 1 Tesselon\u2122</font>");
    EXPECT_EQ(RosterSumUp::titleText("Kai", 2),
              "<color=#E54C03>Kai</color> Roster: <font=\"Barlow\"> 2 Tesselons\u2122</font>");

    header.onTromoIdClicked();
    EXPECT_EQ(app().device().clipboard(), "TR-0042");
}

TEST_F(RosterPageTest, OfflineTheCachedRosterIsShown) {
    signInWithRoster();
    openPage();
    // Dropping the result empties the items at once but leaves them in place, so the tiles seen
    // later can only come from the new load.
    roster().setRosterResult(std::nullopt);
    EXPECT_TRUE(item(kZion)->tiles.empty());
    // Set before the load starts, so that it has to use the roster cached at sign-in.
    app().device().reachability = NetworkReachability::NotReachable;
    ASSERT_TRUE(RosterManager::StartGetRoster().has_value());
    app().step(3);
    EXPECT_EQ(item(kAvery)->tiles.size(), 2u);
    EXPECT_EQ(shownCatalogue(*page).front(), kZion);
}

TEST_F(RosterPageTest, OnlyTheItemsInViewAreActiveAndHoldTheirPictures) {
    signInWithRoster();
    // Added before the page opens, as each picture gives one item: 3000 + 12 = 3012. Counting from
    // 10000 keeps all numbers at five digits, so name order equals number order.
    for (int i = 0; i < 3000; ++i)
        roster().playerIconSprites.push_back(std::make_shared<const Picture>(
            Picture::named("Extra-" + std::to_string(10000 + i) + "_2023-24_S1_BASIC", 240, 320)));
    // 500 items a frame, since one a frame would take thousands of frames to build this catalogue.
    openPage(500);
    ASSERT_EQ(page->allItems.size(), 3012u);

    // Counts over both lists, so that equality with the size of the view shows that no item
    // outside it is active.
    auto activeItems = [&] {
        int n = 0;
        for (RosterItem* i : page->allItems) n += i->gameObject().activeSelf();
        for (RosterItem* i : page->demoItems) n += i->gameObject().activeSelf();
        return n;
    };
    const auto& inView = page->itemsInView();
    ASSERT_FALSE(inView.empty());
    EXPECT_LE(inView.size(), 24u);
    EXPECT_EQ(activeItems(), static_cast<int>(inView.size()));
    EXPECT_EQ(inView.front(), page->gridItems().front());
    for (RosterItem* i : inView) EXPECT_FALSE(i->image->sprite.empty());
    // Remembered before scrolling, because another item is at the front of the view afterwards.
    RosterItem* firstShown = inView.front();

    page->scrollRect->setVerticalNormalizedPosition(0.5f);
    app().step(2);
    ASSERT_FALSE(page->itemsInView().empty());
    const int middleCell = page->itemsInView().front()->cell;
    // The grid has 3018 cells with the demo items, so halfway down lies near cell 1500; the bounds
    // leave room for the height of the view.
    EXPECT_GT(middleCell, 1000);
    EXPECT_LT(middleCell, 2000);
    EXPECT_FALSE(firstShown->gameObject().activeSelf());
    EXPECT_TRUE(firstShown->image->sprite.empty()) << "a picture out of view is let go";
    EXPECT_EQ(activeItems(), static_cast<int>(page->itemsInView().size()));
    RosterItem* middle = page->itemsInView().front();
    const float y = middle->gameObject().rectTransform()->anchoredPosition.y;
    // Integer division turns the cell into its row: with 3 columns, cells 1500 to 1502 would all
    // be in row 500 and share one y. It is negative because rows run down from the top.
    EXPECT_FLOAT_EQ(y, -(page->padding.y + static_cast<float>(middleCell / page->columns) *
                                               (page->cellSize.y + page->spacing.y)));
}

} // namespace
} // namespace tromo::testing
