#include "app/MessagePopup.h"
#include "data/Endpoints.h"
#include "data/Messages.h"
#include "data/PlayerPrefConstants.h"
#include "platform/store/SecureStore.h"
#include "platform/ui/Text.h"
#include "roster_api/RosterManager.h"
#include "services/rosterapi/RosterApiModule.h"
#include "tests/account/RosterAccountFixture.h"
#include "tests/platform/userpool/LoopbackHttpClient.h"

#include <cstdlib>

namespace tromo::testing {
namespace {

using platform::HttpRequest;
using platform::HttpResponse;


// The app signed in against the stand-in user pool, its roster API the stand-in on a second loopback port.
class RosterApiDevstackTest : public RosterAccountFixture {
protected:
    void signInApp() {
        makeAccount("reg-user", "reg@example.org", "Passw0rd!");
        startAppWithRoster();
        rosters = 0;
        rosterSub = RosterManager::instance->onGetRoster.subscribe([this](const Roster&) { ++rosters; });
        redeemSub = RosterManager::instance->onRedeemSuccess.subscribe(
            [this](const RedeemResult& r) { redeemed = r; });
        auth().Login("reg@example.org", "Passw0rd!");
        ASSERT_TRUE(app->runUntil([] { return AuthenticationManager::Instance->isAuthenticated(); }, 20));
        ASSERT_TRUE(app->runUntil(
            [this] { return rosters >= 1 && !rosterManager().getRosterResult().CognitoUserName.empty(); },
            10));
    }
    // The shown message popup's title and message once one shows; empty when none does.
    std::pair<std::string, std::string> shownPopup(float maxSeconds = 5) {
        const auto shown = [] {
            MessagePopup* p = MessagePopup::instanceObject.get();
            return p && p->titleText && p->messageText;
        };
        if (!app->runUntil(shown, maxSeconds)) {
            for (const auto& line : app->logLines())
                std::cerr << line << "\n";
            return {};
        }
        MessagePopup& popup = *MessagePopup::instanceObject;
        return {popup.titleText->text, popup.messageText->text};
    }
    RosterManager& rosterManager() const { return *RosterManager::instance; }
    // Redeems and waits for the reply's event.
    RedeemResult redeemWith(const std::function<void()>& start) {
        redeemed.reset();
        start();
        EXPECT_TRUE(app->runUntil([this] { return redeemed.has_value(); }, 10));
        app->advance(1);
        return redeemed.value_or(RedeemResult{});
    }

    int rosters = 0;
    std::optional<RedeemResult> redeemed;
    platform::Subscription rosterSub, redeemSub;
};

TEST_F(RosterApiDevstackTest, RosterRedeemLookupAndCancelAgainstTheStandIn) {
    signInApp();
    EXPECT_EQ(rosterManager().getRosterResult().CognitoUserName, "reg-user");
    EXPECT_TRUE(app->preferences().hasKey(RosterManager::API_CACHE_KEYS::ROSTER_MANAGER_ROSTERS));
    EXPECT_TRUE(rosterManager().getRosterResult().Tiles.empty());

    const auto printed = roster.printedBarcodes();
    ASSERT_GE(printed.size(), 3u);
    // Register a printed tile: "Success", it joins the new tiles, and a fetch brings it into the roster.
    RedeemResult r = redeemWith([&] { RosterManager::StartRedeemRegisterTile(printed[0]); });
    EXPECT_EQ(r.Status, "Success");
    ASSERT_EQ(rosterManager().newRegisterTiles.size(), 1u);
    EXPECT_EQ(rosterManager().newRegisterTiles[0]._id, printed[0]);
    ASSERT_TRUE(app->runUntil([&] { return rosterManager().getRosterResult().Tiles.size() == 1; }, 5));
    // Once more: already this account's.
    EXPECT_EQ(redeemWith([&] { RosterManager::StartRedeemRegisterTile(printed[0]); }).Status,
              "Pre-registered To Same User");
    // A tile of a seeded collector.
    const std::string theirs = roster.giveTile("collector-9", "Zion-Hart_2023-24_S1_LEGENDARY");
    EXPECT_EQ(redeemWith([&] { RosterManager::StartRedeemRegisterTile(theirs); }).Status, "Pre-registered");
    // A mod code.
    EXPECT_EQ(redeemWith([] { RosterManager::StartRedeemRegisterMod("AUTOCARD0001"); }).Status, "Success");
    ASSERT_TRUE(app->runUntil([&] { return RosterManager::UnassignedMods().size() == 1; }, 5));

    // Favourites for two tiles, one after another.
    EXPECT_EQ(redeemWith([&] { RosterManager::StartRedeemRegisterTile(printed[1]); }).Status, "Success");
    ASSERT_TRUE(app->runUntil([&] { return rosterManager().getRosterResult().Tiles.size() == 2; }, 5));
    int updated = 0;
    auto upd = rosterManager().onUpdatedTile.subscribe([&](const Tile& t) { updated += t.Favorite ? 1 : 0; });
    RosterManager::StartUpdateTiles({printed[0], printed[1]}, true);
    ASSERT_TRUE(app->runUntil([&] { return updated == 2; }, 5));

    // Another account's tile is refused: the app shows the failure text.
    RosterManager::StartUpdateTile(theirs, true);
    EXPECT_EQ(shownPopup().second,
              "Failed to Update Tesselon\n Please check your connection\n and try again");
    app->engine().DestroyImmediate(&MessagePopup::instanceObject->gameObject());

    // De-register: removed locally (one roster event), then the fetch (another).
    const int before = rosters;
    EXPECT_EQ(redeemWith([&] { RosterManager::StartRedeemDeregisterTile(printed[1]); }).Status, "Success");
    ASSERT_TRUE(app->runUntil([&] { return rosters >= before + 2; }, 5));
    EXPECT_EQ(rosterManager().getRosterResult().Tiles.size(), 1u);

    // Tile lookup with its history.
    std::optional<RosterManager::TileInfo> info;
    auto sub = rosterManager().OnGetTileInfo.subscribe([&](const RosterManager::TileInfo& i) { info = i; });
    RosterManager::GetTileInfo(printed[1]);
    ASSERT_TRUE(app->runUntil([&] { return info.has_value(); }, 5));
    ASSERT_EQ(info->History.size(), 2u);
    EXPECT_EQ(info->History[1].Action, "Deregister");
    EXPECT_EQ(info->History[1].Owner, "reg-user");

    // Account cancellation ends at "Login".
    app->advance(1);
    ASSERT_TRUE(RosterManager::StartCancelAccout().has_value());
    EXPECT_EQ(shownPopup(), std::make_pair(std::string(), std::string("Account has been deleted.")));
    EXPECT_TRUE(app->runUntilScene("Login", 10));
    EXPECT_FALSE(app->preferences().hasKey(RosterManager::API_CACHE_KEYS::ROSTER_MANAGER_ROSTERS));
    EXPECT_TRUE(roster.printedBarcodes().size() >= printed.size() - 1);
    EXPECT_FALSE(app->logged("eyJ")); // no token in the log
}

TEST_F(RosterApiDevstackTest, ABrokenTokenIsRefusedWithTheHostMessage) {
    signInApp();
    // The stored token altered: the host refuses it, and the app shows its message.
    std::string token = app->host().secureStore().get(PlayerPrefConstants::USER_ID_TOKEN);
    token[token.size() - 3] = token[token.size() - 3] == 'A' ? 'B' : 'A';
    app->host().secureStore().set(PlayerPrefConstants::USER_ID_TOKEN, token);
    RosterManager::StartGetRoster();
    EXPECT_EQ(shownPopup(), std::make_pair(std::string("SORRY"),
                                           "Unauthorized\n" + std::string(API_MESSAGE::CONNECTION_ERROR)));
}

} // namespace
} // namespace tromo::testing
