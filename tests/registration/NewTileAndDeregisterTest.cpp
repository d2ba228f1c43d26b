// The new-tile reveal, its card flying into a grid item, and the de-registration question against the
// stand-in roster API.

#include "app/WaitingPopup.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/RectTransform.h"
#include "platform/render/AudioSource.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "registration/CardItem.h"
#include "registration/DeregisterTilePopup.h"
#include "registration/NewAcquiredTilesPopup.h"
#include "roster_api/RosterManager.h"
#include "tests/roster_ui/CollectorFixture.h"

#include <nlohmann/json.hpp>

namespace tromo::testing {
namespace {

using namespace platform;
using nlohmann::json;

// Tolerance for positions, half a unit of the popup's layout.
constexpr float kNear = 0.5f;

// Null while the popup or its card is missing. It looks the popup up afresh on each call, so it
// also serves inside callbacks that run while the popup is being created or is landing.
RectTransform* cardRect() {
    NewAcquiredTilesPopup* popup = NewAcquiredTilesPopup::instance.get();
    return popup && popup->tileCard ? popup->tileCard->gameObject().rectTransform() : nullptr;
}

// The clip is checked for null before its name is read, since a source may have none.
bool soundPlaying(TestApp& app, std::string_view clip) {
    for (AudioSource* source : app.findAll<AudioSource>()) {
        if (source->isPlaying() && source->clip && source->clip->name == clip)
            return true;
    }
    return false;
}

// Gives each test a running app and a one-item grid, and counts the popup's callbacks in members,
// so a test can tell how far the flight got and that no step ran twice.
class NewTileRevealTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here ends SetUp and keeps the test body from running, so the bodies may
        // rely on the app and the grid.
        ASSERT_TRUE(app.reachHomeOrLogin());
        // A stand-in for the roster grid: one item, drawn on a canvas of its own.
        grid = Instantiate(
            Prefab{"Grid", json{{"name", "Grid"},
                                {"rect", {{"anchor", "stretch"}}},
                                {"components", json::array({{{"type", "Canvas"}},
                                                            {{"type", "CanvasScaler"},
                                                             {"referenceResolution", {1080, 1920}},
                                                             {"matchWidthOrHeight", 0}}})},
                                {"children", json::array({{{"name", "Item"},
                                                           {"rect",
                                                            {{"anchor", "bottom-left"},
                                                             {"anchoredPosition", {240, 400}},
                                                             {"sizeDelta", {180, 252}}}}}})}}});
        ASSERT_TRUE(grid);
        tile.Player = "Zion Hart";
        tile.Level = "LEGENDARY";
        tile.SKU = "Zion-Hart_2023-24_S1_LEGENDARY";
    }
    // The actions capture the fixture, and the first one counts the scroll that comes as the
    // flight starts. The second samples the card at the moment of landing, because a frame later
    // the popup and its card are gone; it dereferences cardRect() unchecked and so must run while
    // the popup still stands.
    NewTileTarget target() {
        return {grid->Find("Item")->rectTransform(), tile, [this] { ++scrolled; },
                [this] {
                    ++pulsed;
                    landedAt = cardRect()->anchoredPosition;
                    landedScale = cardRect()->localScale.x;
                }};
    }
    // The item's middle as the popup lays out its card.
    Vector2 itemMiddle() const {
        // Grid and popup have canvases of their own, so their coordinates can't be compared
        // directly: the item's rectangle is taken to screen coordinates, and its centre from there
        // into the popup's frame. Needs a living popup.
        const UiFrame frame = uiFrame(*NewAcquiredTilesPopup::instance->gameObject().rectTransform());
        const Rect drawn = screenRect(*grid->Find("Item")->rectTransform());
        return frame.fromScreen({drawn.x + drawn.width / 2, drawn.y + drawn.height / 2});
    }

    TestApp app;
    GameObject* grid = nullptr;
    Tile tile;
    int scrolled = 0, pulsed = 0, closed = 0;
    Vector2 landedAt;
    float landedScale = 0;
};

TEST_F(NewTileRevealTest, TheCardDropsInSpinsAndOnceStillFliesIntoItsItemWhichPulses) {
    NewAcquiredTilesPopup* handed = nullptr;
    Vector2 startedAt;
    // Starts at -1 so that a callback that never ran can't pass for the expected scale of 0.
    float startScale = -1;
    NewAcquiredTilesPopup::Create(target(), [&](NewAcquiredTilesPopup& popup) {
        handed = &popup;
        popup.onClosed = [this] { ++closed; };
        // Read inside the creation callback, before later frames move and grow the card.
        startedAt = cardRect()->anchoredPosition;
        startScale = cardRect()->localScale.x;
    });
    EXPECT_TRUE(NewAcquiredTilesPopup::exists()) << "on its way counts, so the grid waits";
    ASSERT_TRUE(app.runUntil([] { return NewAcquiredTilesPopup::instance.get() != nullptr; }, 3));
    NewAcquiredTilesPopup& popup = *NewAcquiredTilesPopup::instance;
    EXPECT_EQ(handed, &popup);

    // The card shows the tile, starting just above the top edge, centred, and not yet grown.
    CardItem& card = *popup.tileCard;
    EXPECT_EQ(card.gameObject().name(), "Zion Hart");
    EXPECT_EQ(card.image->sprite, "Zion-Hart_2023-24_S1_LEGENDARY");
    const Rect area = uiFrame(*popup.gameObject().rectTransform()).rect;
    EXPECT_NEAR(startedAt.x, area.width / 2, kNear);
    // The middle lies half the card's height beyond the top edge, so the card's lower edge just
    // touches it.
    EXPECT_NEAR(startedAt.y, area.height + cardRect()->sizeDelta.y / 2, kNear);
    EXPECT_NEAR(startScale, 0, 1e-3);
    EXPECT_TRUE(soundPlaying(app, "sfx_menu_gems_gatcha_01"));

    // Half a second later it is in the middle at twice its size, still spinning: taps do nothing.
    app.advance(0.55f);
    EXPECT_NEAR(cardRect()->anchoredPosition.x, area.width / 2, kNear);
    EXPECT_NEAR(cardRect()->anchoredPosition.y, area.height / 2, kNear);
    EXPECT_NEAR(cardRect()->localScale.x, 2, 1e-3);
    // The drop and the growth are done by now, yet the same tween still runs for the spin, and
    // that is what holds back the tap below.
    EXPECT_TRUE(popup.showTween.isActive());
    ASSERT_TRUE(app.click("NewAcquiredTilesPopup/Dim"));
    EXPECT_FALSE(popup.isClosing);
    EXPECT_EQ(scrolled, 0);

    // Once the spin is over a tap starts the flight, once: the popup takes no more taps.
    app.advance(0.5f);
    EXPECT_FALSE(popup.showTween.isActive());
    // This is the image's own scale inside the card, apart from the card's scale of 2 checked
    // above; it has to be back at 1 when the spin ends.
    EXPECT_NEAR(card.image->transform().localScale.x, 1, 1e-3);
    ASSERT_TRUE(app.click("NewAcquiredTilesPopup/Dim"));
    EXPECT_TRUE(popup.isClosing);
    EXPECT_FALSE(popup.GetComponent<GraphicRaycaster>()->enabled());
    // With the raycaster off a tap no longer reaches the popup, so the handler is called directly
    // to show that a second close does not scroll again.
    popup.onCloseClick();
    EXPECT_EQ(scrolled, 1);

    // It lands on the item at the item's width, which pulses, and the popup goes.
    const Vector2 middle = itemMiddle();
    ASSERT_TRUE(app.runUntil([this] { return pulsed > 0; }, 1));
    EXPECT_NEAR(landedAt.x, middle.x, kNear);
    EXPECT_NEAR(landedAt.y, middle.y, kNear);
    // The item is 180 wide and the card 300 before scaling, so it must shrink from 2 to 180 / 300
    // = 0.6.
    EXPECT_NEAR(landedScale, 180.0f / 300.0f, 1e-3);
    app.step();
    EXPECT_EQ(pulsed, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(NewAcquiredTilesPopup::instance);
    EXPECT_FALSE(NewAcquiredTilesPopup::exists());
}

TEST_F(NewTileRevealTest, WithItsItemGoneTheCardClosesWithoutAFlight) {
    NewAcquiredTilesPopup::Create(target(), nullptr);
    ASSERT_TRUE(app.runUntil([] { return NewAcquiredTilesPopup::instance.get() != nullptr; }, 3));
    // Longer than the 1.05 seconds after which the test above finds the spin over, so the tap
    // below is accepted.
    app.advance(1.1f);
    // The target still holds the item's rect from before; the popup has to notice that the item is
    // gone and close without calling the pulse action.
    app.engine().Destroy(grid);
    app.step();
    ASSERT_TRUE(app.click("NewAcquiredTilesPopup/Dim"));
    app.step();
    EXPECT_FALSE(NewAcquiredTilesPopup::instance);
    EXPECT_EQ(pulsed, 0);
}

class CollectorTilesTest : public CollectorFixture {};

TEST_F(CollectorTilesTest, ARegisteredTileDropsInAsItsCard) {
    signInCollector();
    const std::string code = roster.printedBarcodes().front();
    RosterManager::StartRedeemRegisterTile(code);
    ASSERT_TRUE(settle());
    const std::vector<Tile>& fresh = RosterManager::instance->newRegisterTiles;
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh.front()._id, code);

    // No item and no actions are given: this test looks at the card alone and never taps it.
    NewAcquiredTilesPopup::Create({nullptr, fresh.front(), {}, {}}, nullptr);
    ASSERT_TRUE(app->runUntil([] { return NewAcquiredTilesPopup::instance.get() != nullptr; }, 3));
    const CardItem& card = *NewAcquiredTilesPopup::instance->tileCard;
    EXPECT_EQ(card.gameObject().name(), fresh.front().Player);
    EXPECT_EQ(card.image->sprite, fresh.front().getSKU()) << "the registered design's own artwork";
}

TEST_F(CollectorTilesTest, ConfirmingClosesAtOnceAndTheTileLeavesTheRosterWhileCancellingSendsNothing) {
    signInCollector();
    const std::vector<Tile>& tiles = RosterManager::instance->getRosterResult().Tiles;
    // Count and id are copied out because `tiles` refers to the manager's own roster, which the
    // de-registration below changes.
    const std::size_t count = tiles.size();
    const std::string id = tiles.back()._id;
    // Signing in or earlier steps may have sent redeem requests already, so cancelling is judged
    // by the count not growing.
    const std::size_t redeemsBefore = bodiesSentTo("redeem").size();

    DeregisterTilePopup::Create(id);
    ASSERT_TRUE(app->runUntil([] { return DeregisterTilePopup::instanceObject.get() != nullptr; }, 3));
    EXPECT_EQ(DeregisterTilePopup::instanceObject->currentId, id);
    ASSERT_TRUE(app->click("DeregisterTilePopup/Panel/CancelButton"));
    app->step();
    EXPECT_FALSE(DeregisterTilePopup::instanceObject);
    // Leaves a second for a wrongly sent request to show up before counting.
    app->advance(1);
    EXPECT_EQ(bodiesSentTo("redeem").size(), redeemsBefore);
    EXPECT_EQ(RosterManager::instance->getRosterResult().Tiles.size(), count);

    DeregisterTilePopup::Create(id);
    ASSERT_TRUE(app->runUntil([] { return DeregisterTilePopup::instanceObject.get() != nullptr; }, 3));
    ASSERT_TRUE(app->click("DeregisterTilePopup/Panel/ConfirmButton"));
    app->step();
    EXPECT_FALSE(DeregisterTilePopup::instanceObject) << "the question goes at once";
    // The waiting popup shows that the request is under way while the question is already gone;
    // the roster is compared after settle().
    ASSERT_TRUE(app->runUntil([] { return WaitingPopup::Instance.get() != nullptr; }, 1));
    EXPECT_EQ(WaitingPopup::Instance->uiText->text, "DE-REGISTERING TESSELON...");
    // Cancelling sent nothing, so the newest redeem body belongs to this confirmation.
    const auto sent = json::parse(bodiesSentTo("redeem").back());
    EXPECT_EQ(sent["Action"], "Deregister");
    EXPECT_EQ(sent["TileId"], id);

    ASSERT_TRUE(settle());
    const std::vector<Tile>& after = RosterManager::instance->getRosterResult().Tiles;
    EXPECT_EQ(after.size(), count - 1);
    // The smaller count alone would also pass if another tile had been removed.
    EXPECT_TRUE(std::none_of(after.begin(), after.end(), [&](const Tile& t) { return t._id == id; }));
}

} // namespace
} // namespace tromo::testing
