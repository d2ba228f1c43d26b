/*
 * Opens the details popup from items on the roster page and checks its copy chooser, design
 * panels, favourite button, badges and ways of closing. Tests go through open(), which taps an
 * item and lets the popup settle, and then read its widgets or click paths inside it. A chosen
 * copy travels from a list toggle to the item's currentTile and into the preferences; a favourite
 * reaches the page's order, a notification and one request per copy. Popups are singletons, so a
 * test looks at the instance to learn whether one is open.
 */
#include "platform/store/Preferences.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "roster_ui/ListTTN.h"
#include "roster_ui/ModsDetailsPopup.h"
#include "roster_ui/RosterDetailBadges.h"
#include "roster_ui/RosterDetailInformation.h"
#include "roster_ui/RosterFavoriteNotification.h"
#include "roster_ui/RosterInfoPopup.h"
#include "roster_ui/RosterModsPopup.h"
#include "roster_ui/RosterTromos.h"
#include "roster_ui/RosterVersusValues.h"
#include "roster_ui/TTNListPopup.h"
#include "tests/roster_ui/RosterPageFixture.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tromo::testing {
namespace {

using namespace platform;

// These strings name the item on the page and match the SKU of its tiles. The first is also the
// preference key under which the chosen copy's id is stored.
const std::string kAvery = "Avery-Brooks_2023-24_S1_ALL-STAR";
const std::string kZion = "Zion-Hart_2023-24_S1_LEGENDARY";
const std::string kDante = "Dante-Okafor_2023-24_S1_RISING-STAR";

// The details of a roster item, opened by tapping it on the page.
class TileDetailsTest : public RosterPageFixture {
protected:
    // The base SetUp runs first because the scripted client and the app used below belong to that
    // fixture.
    void SetUp() override {
        RosterPageFixture::SetUp();
        // The trailing * lets one reply answer the update requests whatever follows the address,
        // so a test can count them afterwards.
        http().reply("POST", url(ENDPOINTS::UPDATE_TILE) + "*", ScriptedHttpClient::ok("{}"));
        signInWithRoster();
        openPage();
    }

    // Waits for the popup's roster item as well as for the popup, then gives the opening another
    // half second. The result of the wait is not reported, so callers must check the returned
    // pointer, which is null when no popup appeared.
    RosterInfoPopup* open(RosterItem& shown) {
        shown.onClick();
        app().runUntil(
            [&] { return RosterInfoPopup::Instance && RosterInfoPopup::Instance->currentRosterItem; }, 3);
        app().advance(0.5f);
        return RosterInfoPopup::Instance.get();
    }
    // The SKU must belong to an item on the page, since the lookup result is dereferenced.
    RosterInfoPopup* open(const std::string& sku) { return open(*item(sku)); }
    RosterItem* firstDemo() const { return page->demoItems.empty() ? nullptr : page->demoItems.front(); }

    static std::string textOf(const Ref<Text>& text) { return text ? text->text : "<none>"; }
    // Looks at the whole hierarchy, so an object that is active itself but sits under a hidden
    // parent counts as not shown.
    static bool shown(const Ref<GameObject>& object) { return object && object->activeInHierarchy(); }
    static std::vector<std::string> texts(const RosterVersusValues& values) {
        std::vector<std::string> out;
        for (const Ref<Text>& t : values.values)
            out.push_back(textOf(t));
        return out;
    }
    // Returns the update requests sent so far, in the order they were recorded. parse() throws on
    // a body that is not JSON, which fails the test.
    std::vector<nlohmann::json> favouriteBodies() const {
        std::vector<nlohmann::json> bodies;
        for (const HttpRequest& r : requestsTo(ENDPOINTS::UPDATE_TILE))
            bodies.push_back(nlohmann::json::parse(r.body));
        return bodies;
    }
};

TEST_F(TileDetailsTest, TwoCopiesShowTheChooserTheDesignPanelsAndAFavouriteIsSentForEachCopy) {
    RosterInfoPopup* popup = open(kAvery);
    ASSERT_NE(popup, nullptr);
    // A popup can appear and still have logged an error while opening, so the log is searched
    // before its parts are read.
    for (const std::string& line : app().logLines())
        EXPECT_EQ(line.find("error: RosterInfoPopup"), std::string::npos) << line;
    RosterDetailInformation& info = *popup->detailInformation;
    RosterItem& avery = *item(kAvery);
    EXPECT_EQ(textOf(info.nameTxt), "Avery Brooks");
    EXPECT_EQ(textOf(info.levelTxt), "ALL-STAR");
    ASSERT_TRUE(shown(info.TTN_Panel));
    ASSERT_TRUE(info.listTTN && info.listTTN->gameObject().activeInHierarchy());
    ASSERT_EQ(info.listTTN->toggleItems.size(), 2u);
    EXPECT_EQ(textOf(info.tromoIdTxt), avery.currentTile->_id);
    // The expected texts are taken from the current tile, so the check holds whichever of the two
    // copies was chosen first.
    EXPECT_EQ(textOf(info.deregisterText), "DE-REGISTER " + avery.currentTile->_id);
    EXPECT_EQ(textOf(info.cpTxt), std::to_string(avery.currentTile->CP));
    EXPECT_EQ(textOf(info.seriesTxt), avery.Series());
    EXPECT_TRUE(shown(popup->deregisterButton));
    EXPECT_TRUE(popup->badges->gameObject().activeInHierarchy());

    // The catalogue entry of the design fills the type, versus and feature panels.
    ASSERT_TRUE(shown(info.Basic_Panel));
    EXPECT_EQ(textOf(info.typeTxt), "Guard");
    EXPECT_EQ(texts(*info.ballinValues), (std::vector<std::string>{"Dunk", "Block"}));
    EXPECT_EQ(texts(*info.softValues), (std::vector<std::string>{"Pass"}));
    ASSERT_EQ(info.tromos->items.size(), 1u);
    EXPECT_EQ(textOf(info.tromos->items[0]->titleTxt), "Clutch");
    EXPECT_EQ(textOf(info.tromos->items[0]->baseTxt), "8");

    // Choosing the other copy in the list stores it as the design's choice and shows its id.
    Tile* other = avery.tiles[0] == avery.currentTile ? avery.tiles[1] : avery.tiles[0];
    // The row is found by its tile pointer, so the test does not depend on the order of the copies
    // in the list.
    auto otherItem = std::find_if(info.listTTN->toggleItems.begin(), info.listTTN->toggleItems.end(),
                                  [&](const Ref<TTNItem>& i) { return i && i->tile == other; });
    ASSERT_NE(otherItem, info.listTTN->toggleItems.end());
    (*otherItem)->toggle()->setIsOn(true);
    EXPECT_EQ(avery.currentTile, other);
    EXPECT_EQ(textOf(info.tromoIdTxt), other->_id);
    // The design's SKU is the key and the copy's id the value, which is how one choice is kept for
    // each design.
    EXPECT_EQ(app().preferences().getString(kAvery), other->_id);

    // The favourite mark turns red, the item moves among the favourites at once, and each copy is sent.
    ASSERT_FALSE(avery.isFavorite());
    ASSERT_TRUE(shown(info.favouriteButton));
    ASSERT_TRUE(app().click("RosterInfoPopup/Container/Info/FavouriteButton"));
    EXPECT_TRUE(avery.isFavorite());
    EXPECT_EQ(info.favouriteIconImg->color, info.favoriteColor);
    RosterFavoriteNotification& notice = *info.favoriteNotification;
    app().step(2);
    EXPECT_TRUE(notice.messageFrameImg->gameObject().activeSelf());
    EXPECT_EQ(notice.messageText->text, notice.activeMessage);
    std::vector<std::string> owned;
    for (RosterItem* i : page->gridItems())
        if (!i->isDemoItem())
            owned.push_back(i->gameObject().name());
    // Guards the begin() + 2 range below, which needs at least two owned items.
    ASSERT_GE(owned.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(owned.begin(), owned.begin() + 2),
              (std::vector<std::string>{kAvery, kZion}))
        << "the two favourites lead, by name";
    app().step(3);
    std::vector<std::string> sentIds;
    // A field missing from the body yields the default false or an empty id, so it shows up as a
    // failed comparison and not as an exception.
    for (const nlohmann::json& body : favouriteBodies()) {
        EXPECT_EQ(body.value("Favorite", false), true);
        sentIds.push_back(body.value("TileId", ""));
    }
    // Sorted because the order in which the copies are sent is not part of the check.
    std::sort(sentIds.begin(), sentIds.end());
    EXPECT_EQ(sentIds, (std::vector<std::string>{"T000000001", "T000000002"}));
    app().advance(4.2f);
    EXPECT_FALSE(notice.messageFrameImg->gameObject().activeSelf())
        << "the notification goes after a few seconds";
}

TEST_F(TileDetailsTest, FocusingTheCopyListScrollsItsCurrentCopyIntoView) {
    RosterInfoPopup* popup = open(kAvery);
    ASSERT_NE(popup, nullptr);
    ListTTN& list = *popup->detailInformation->listTTN;
    ASSERT_EQ(list.toggleItems.size(), 2u);
    ScrollRect* scroll = list.GetComponentInParent<ScrollRect>();
    ASSERT_TRUE(scroll && scroll->content);
    // Snaps to an item and returns the resulting scroll position, which later serves as the
    // reference value for FocusCurrent().
    const auto contentAfterSnappingTo = [&](TTNItem& item) {
        list.SnapTo(*item.gameObject().rectTransform());
        return scroll->content->anchoredPosition.y;
    };
    TTNItem* current = nullptr;
    TTNItem* other = nullptr;
    // The conditional picks the pointer that receives the row. With two rows, one lands in each
    // pointer, and the assertion below confirms it.
    for (const Ref<TTNItem>& i : list.toggleItems)
        (i->tile == list.currentTile ? current : other) = i.get();
    ASSERT_TRUE(current && other);
    const float atCurrent = contentAfterSnappingTo(*current);
    const float atOther = contentAfterSnappingTo(*other);
    // If both rows gave the same position, the checks below could not tell a scroll from no
    // scroll.
    ASSERT_NE(atCurrent, atOther);

    // The last snap left the content at the other copy, so reaching atCurrent proves that this
    // call moved it.
    list.FocusCurrent();
    EXPECT_FLOAT_EQ(scroll->content->anchoredPosition.y, atCurrent);
    // Moves away from the current copy again before the toggle is cleared; otherwise an unwanted
    // scroll to it would go unnoticed.
    list.SnapTo(*other->gameObject().rectTransform());
    list.currentToggle = nullptr;
    list.FocusCurrent();
    EXPECT_FLOAT_EQ(scroll->content->anchoredPosition.y, atOther) << "without a current copy nothing moves";
}

TEST_F(TileDetailsTest, ADemoItemShowsItsArtOnBothFacesWithNoBadgesDeregisterOrFavourite) {
    RosterItem* demo = firstDemo();
    ASSERT_NE(demo, nullptr);
    RosterInfoPopup* popup = open(*demo);
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(shown(popup->deregisterButton));
    EXPECT_FALSE(popup->badges->gameObject().activeSelf());
    EXPECT_FALSE(shown(popup->detailInformation->favouriteButton));
    EXPECT_FALSE(shown(popup->detailInformation->TTN_Panel));
    ASSERT_TRUE(popup->tesselonMeshRenderer);
    const auto faces = popup->tesselonMeshRenderer->GetComponentsInChildren<Image>(true);
    ASSERT_GE(faces.size(), 2u);
    // Checked before the comparison, because two faces without art would also be equal.
    EXPECT_FALSE(faces[0]->sprite.empty());
    EXPECT_EQ(faces[0]->sprite, faces[1]->sprite);

    // Opening another item replaces the popup; a single copy shows its id but no chooser.
    RosterInfoPopup* zion = open(kZion);
    ASSERT_NE(zion, nullptr);
    // Only the addresses are compared. The first popup has been replaced, so its pointer must not
    // be dereferenced from here on.
    EXPECT_NE(zion, popup);
    EXPECT_EQ(Engine::current().FindObjectsOfType<RosterInfoPopup>().size(), 1u);
    EXPECT_TRUE(shown(zion->detailInformation->TTN_Panel));
    EXPECT_EQ(textOf(zion->detailInformation->tromoIdTxt), "T000000003");
    EXPECT_FALSE(zion->detailInformation->listTTN->gameObject().activeSelf());
    // This design is already a favourite when opened, so its mark has the favourite colour without
    // a click.
    EXPECT_EQ(zion->detailInformation->favouriteIconImg->color, zion->detailInformation->favoriteColor);
}

TEST_F(TileDetailsTest, TheDetailsCloseBySlidingAwayOnTheBackKeyAndByThemselvesWhenTheLastCopyGoes) {
    RosterInfoPopup* popup = open(kAvery);
    ASSERT_NE(popup, nullptr);
    app().pressBack();
    app().step();
    EXPECT_TRUE(RosterInfoPopup::Instance) << "the panel slides away before the popup goes";
    app().advance(0.5f);
    EXPECT_FALSE(RosterInfoPopup::Instance);
    // An empty singleton does not prove that the object is gone, so the scene is searched as well.
    EXPECT_TRUE(Engine::current().FindObjectsOfType<RosterInfoPopup>().empty());

    // A redeem that leaves a copy keeps the details; one that takes the last copy closes them.
    popup = open(kDante);
    ASSERT_NE(popup, nullptr);
    // The same empty result is announced both times. What decides whether the popup stays is the
    // roster: here the copy is still in it, below it is not.
    roster().onRedeemSuccess.invoke(RedeemResult{});
    app().advance(0.5f);
    ASSERT_TRUE(RosterInfoPopup::Instance);
    // This is a copy, so the erase changes nothing in the manager until setRosterResult(). That
    // call has to come before the event, whose handling depends on the copies left.
    Roster without = roster().getRosterResult();
    std::erase_if(without.Tiles, [](const Tile& t) { return t.SKU == kDante; });
    roster().setRosterResult(without);
    roster().onRedeemSuccess.invoke(RedeemResult{});
    app().advance(0.5f);
    EXPECT_FALSE(RosterInfoPopup::Instance);
}

} // namespace
} // namespace tromo::testing

namespace tromo::testing {
namespace {

TEST_F(TileDetailsTest, TheCopyListPopupStoresAndAnnouncesAChosenCopyOnlyWhenSelectConfirmsIt) {
    TTNListPopup::Create({}, nullptr, [](TTNListPopup&) {});
    app().step(5);
    EXPECT_FALSE(TTNListPopup::instance) << "an empty list opens nothing";

    RosterInfoPopup* popup = open(kAvery);
    ASSERT_NE(popup, nullptr);
    RosterItem& avery = *item(kAvery);
    Tile* first = avery.currentTile;
    Tile* other = avery.tiles[0] == first ? avery.tiles[1] : avery.tiles[0];
    // Kept for comparison because a choice for this design may or may not have been stored
    // already.
    const std::string storedBefore = app().preferences().getString(kAvery);
    ASSERT_TRUE(app().click("RosterInfoPopup/Container/Info/TTN_Panel/AllCopies"));
    // The row count is part of the condition because the popup's instance can exist before its
    // rows do.
    ASSERT_TRUE(app().runUntil(
        [] { return TTNListPopup::instance && TTNListPopup::instance->toggleItems.size() == 2; }, 3));
    TTNListPopup& list = *TTNListPopup::instance;
    EXPECT_EQ(list.selectedTile, first);
    TTNItem* otherItem = nullptr;
    for (const Ref<TTNItem>& i : list.toggleItems)
        if (i && i->tile == other)
            otherItem = i.get();
    ASSERT_NE(otherItem, nullptr);
    // In this popup the toggle moves only selectedTile. The list inside the details differs: there
    // the same action stores the copy at once.
    otherItem->toggle()->setIsOn(true);
    EXPECT_EQ(list.selectedTile, other);
    EXPECT_EQ(app().preferences().getString(kAvery), storedBefore)
        << "nothing is stored before the choice is confirmed";
    EXPECT_EQ(avery.currentTile, first);
    ASSERT_TRUE(app().click("TTNListPopup/Panel/SelectButton"));
    // The select button closes the popup, so the list reference is not used after this point; the
    // outcome is read from the preferences, the item and the details.
    app().step(2);
    EXPECT_EQ(app().preferences().getString(kAvery), other->_id);
    EXPECT_EQ(avery.currentTile, other);
    EXPECT_EQ(textOf(popup->detailInformation->tromoIdTxt), other->_id) << "the details show the chosen copy";
    EXPECT_FALSE(TTNListPopup::instance);
}

} // namespace
} // namespace tromo::testing

namespace tromo::testing {
namespace {

TEST_F(TileDetailsTest, TheBadgesShowTheCopysModsAndOpenTheModsScreensForAnEmptyOrAFilledPlace) {
    RosterItem& zion = *item(kZion);
    Mod autograph;
    autograph.Name = "Autograph";
    autograph.Type = "Autograph";
    autograph.ModID = "M1";
    // The mod is put on the tile before the popup opens, so that the badges already find it when
    // they are filled.
    zion.currentTile->Mods = std::vector<Mod>{autograph};
    RosterInfoPopup* popup = open(zion);
    ASSERT_NE(popup, nullptr);
    RosterDetailBadges& badges = *popup->badges;
    ASSERT_GE(badges.slots.size(), 2u);
    // One mod and at least two places: place 0 takes the mod, and place 1 keeps the default
    // picture.
    EXPECT_FALSE(badges.slots[0]->isDefault);
    ASSERT_TRUE(badges.slots[0]->mod.has_value());
    EXPECT_EQ(badges.slots[0]->mod->ModID, "M1");
    // The expected picture comes from the page's own mapping, so the test does not fix a sprite
    // name.
    EXPECT_EQ(badges.slots[0]->image->sprite, page->getModSpriteFromType(autograph.MOD_TYPE()));
    EXPECT_TRUE(badges.slots[1]->isDefault);
    EXPECT_EQ(badges.slots[1]->image->sprite, badges.defaultSprite);

    ASSERT_TRUE(app().click("RosterInfoPopup/Container/Badges/Slot1"));
    ASSERT_TRUE(app().runUntil([] { return RosterModsPopup::instance.get() != nullptr; }, 3))
        << "an empty place attaches a mod";
    // The first mods screen is closed before the next click, so that the badges of the details
    // popup can be reached again.
    RosterModsPopup::instance->Close();
    app().step(2);
    ASSERT_TRUE(app().click("RosterInfoPopup/Container/Badges/Slot0"));
    ASSERT_TRUE(app().runUntil([] { return ModsDetailsPopup::instance.get() != nullptr; }, 3))
        << "a filled place shows the mods";
}

} // namespace
} // namespace tromo::testing
