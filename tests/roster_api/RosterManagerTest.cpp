/*
 * Runs RosterManager against scripted HTTP replies and a fake cloud database, and checks what it
 * sends, stores, shows and announces. A test scripts the reply first, starts the call, then steps
 * the app's frames until the reply has been handled, because nothing comes back from the start
 * call itself but a handle. Signing in already fetches the roster, so request counts in later
 * checks include that first fetch. A standing reply answers repeated requests, while a one-time
 * reply is used up before it. The last tests cover the hidden-player list, which comes from the
 * cloud database and not over HTTP.
 */
#include "tests/roster_api/RosterFixture.h"

#include <nlohmann/json.hpp>

namespace tromo::testing {
namespace {

using platform::ScriptedHttpClient;

// A roster reply with deliberate oddities: an unknown member, a Season given as a number, a CP
// given as text and a null Mods list. Tests rely on there being two tiles and on their order, so a
// tile added here breaks the wait in signInWithRoster and the checks by index.
const std::string kRoster = R"({
  "TromoID": "TR-0042", "CognitoUserName": "user-1", "Email": "a@example.org", "TileCount": 2,
  "Extra": {"unknown": true},
  "Tiles": [
    {"_id": "T000000001", "Player": "Avery Brooks", "Level": "ALL-STAR", "Season": 2023, "Series": 1,
     "SKU": "Avery-Brooks_2023-24_S1_ALL-STAR", "Mods": []},
    {"_id": "T000000002", "Player": "Zion Hart", "Level": "LEGENDARY", "Season": "2023-24", "CP": "strong",
     "SKU": "Zion-Hart_2023-24_S1_LEGENDARY", "Mods": null}
  ],
  "UnassignedMods": [{"Name": "Autograph", "ModID": "MOD000000001"}]
})";

class RosterManagerTest : public RosterFixture {
protected:
    // Signs in with the roster scripted and waits for it to arrive.
    void signInWithRoster() {
        // Scripted before the sign-in, because announcing AUTHENTICATED is what starts the fetch.
        // The trailing star lets the pattern match whatever query follows, and the reply stays in
        // place for later fetches.
        http().reply("GET", url(ENDPOINTS::GET_ROSTER) + "*", ScriptedHttpClient::ok(kRoster));
        signIn();
        // A failed ASSERT leaves only this helper; the calling test goes on with whatever roster
        // there is.
        ASSERT_TRUE(app().runUntil([&] { return roster().getRosterResult().Tiles.size() == 2; }, 5));
    }
};

TEST_F(RosterManagerTest, SignInFetchesMapsCachesAndSignOutEmpties) {
    std::vector<Roster> seen;
    // Subscribed before the sign-in so that the first roster announcement is recorded too.
    auto sub = roster().onGetRoster.subscribe([&](const Roster& r) { seen.push_back(r); });
    signInWithRoster();
    // Extra frames after the roster has arrived, so that a second, unwanted fetch would show up in
    // the count below.
    app().step(5);

    const auto requests = requestsTo(ENDPOINTS::GET_ROSTER);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    // Only the start of the AppID parameter is checked; its value is left open.
    EXPECT_NE(requests[0].url.find("?CognitoUserName=user-1&AppID="), std::string::npos);
    EXPECT_EQ(requests[0].timeoutSeconds, 30);
    // Headers are searched by name and value, not by position. The flag turns true once one of
    // them matches and stays so.
    bool authorization = false;
    for (const auto& [name, value] : requests[0].headers)
        authorization |= name == "Authorization" && value == kToken;
    EXPECT_TRUE(authorization);
    // The token has to go out in the header but must not end up in the log.
    EXPECT_FALSE(app().logged(kToken));

    const Roster& current = roster().getRosterResult();
    EXPECT_EQ(current.Tiles[0].Season, "2023"); // a number where text is expected keeps its decimal text
    EXPECT_FALSE(current.Tiles[1].Mods.has_value());
    EXPECT_EQ(current.Tiles[1].CP, 0); // wrong kind: default kept, the rest loaded
    EXPECT_EQ(RosterManager::UnassignedMods().size(), 1u);
    EXPECT_EQ(app().preferences().getString(PlayerPrefConstants::TROMO_ID), "TR-0042");
    // The cache holds the reply body exactly as received, unknown members and oddities included,
    // not a roster written out again from the mapped fields.
    EXPECT_EQ(app().preferences().getString(RosterManager::API_CACHE_KEYS::ROSTER_MANAGER_ROSTERS), kRoster);
    ASSERT_FALSE(seen.empty());

    // Cleared so that the checks below see only what ending the session announces.
    seen.clear();
    AuthenticationManager::Instance->setAuthStatus(AUTHENTICATION_STATUS::NONE);
    ASSERT_FALSE(seen.empty());
    // Only the last announcement counts: however many there are, the screens must be left with an
    // empty roster.
    EXPECT_TRUE(seen.back().Tiles.empty());
    EXPECT_FALSE(app().preferences().hasKey(RosterManager::API_CACHE_KEYS::ROSTER_MANAGER_ROSTERS));
}

TEST_F(RosterManagerTest, OfflineFetchMapsTheCachedReply) {
    signInWithRoster();
    // Drops the roster in memory, while the cached reply text stays in the preferences. The two
    // tiles checked below can therefore come only from the cache.
    roster().setRosterResult(std::nullopt);
    app().device().reachability = platform::NetworkReachability::NotReachable;
    // Being offline does not refuse the call: it still starts, and the cached text takes the place
    // of a request.
    ASSERT_TRUE(RosterManager::StartGetRoster().has_value());
    app().step(3);
    EXPECT_EQ(roster().getRosterResult().Tiles.size(), 2u);
    // The one request is the fetch made at sign-in, so the offline fetch sent none.
    EXPECT_EQ(requestsTo(ENDPOINTS::GET_ROSTER).size(), 1u);
    // Serving the roster from the cache is no error, so no popup tells the user about it.
    EXPECT_EQ(MessagePopup::instanceObject.get(), nullptr);
}

TEST_F(RosterManagerTest, NotSignedInSendsNothing) {
    // The start functions refuse at once and return no handle when no user is signed in.
    EXPECT_FALSE(RosterManager::StartGetRoster().has_value());
    EXPECT_FALSE(RosterManager::StartRedeemRegisterTile("T000000009").has_value());
    // Runs the fetch routine directly, past the check in its start function, to show that the
    // routine makes its own check and logs the refusal.
    roster().StartRoutine(roster().GetRoster(url(ENDPOINTS::GET_ROSTER)));
    app().step(3);
    EXPECT_TRUE(app().logged("Not Authenticated"));
    EXPECT_TRUE(requestsTo(ENDPOINTS::GET_ROSTER).empty());
}

// Every failed reply gives its exact text, for the roster fetch and for a redeem.
TEST_F(RosterManagerTest, ErrorRepliesShowTheirTexts) {
    const std::string connection(API_MESSAGE::CONNECTION_ERROR);
    const std::string registerFailed = "Failed to Register\nPlease check your connection and try again.";
    // One failing reply and the popup text it must give in each of the two calls. The texts differ
    // only in their fallback part.
    struct Case {
        const char* what;
        platform::HttpResponse reply;
        std::string rosterText;
        std::string redeemText;
    };
    // A JSON body with a message puts that message and a line break in front of the fallback,
    // giving "Token expired", then the connection text. A body without one, such as an HTML page,
    // an empty body or a time-out, gives the fallback alone and shows nothing of the raw reply.
    const std::vector<Case> cases = {
        {"APIError body", ScriptedHttpClient::withStatus(400, R"({"message":"Token expired"})"),
         "Token expired\n" + connection, "Token expired\n" + registerFailed},
        {"HTML page", ScriptedHttpClient::withStatus(502, "<html><body>Bad gateway</body></html>"),
         connection, registerFailed},
        {"empty body", ScriptedHttpClient::withStatus(500, ""), connection, registerFailed},
        {"time-out", ScriptedHttpClient::connectionError("Timeout was reached"), connection, registerFailed},
    };
    signIn();
    // Lets the fetch started by the sign-in run first, so that it does not take the one-time
    // replies meant for the cases.
    app().step(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // popupText reads whichever popup is shown, so one left from the sign-in or the previous
        // case has to go first, or its text would be taken for the new one.
        if (MessagePopup* shown = MessagePopup::instanceObject.get())
            app().engine().DestroyImmediate(&shown->gameObject());
        app().step();
        http().replyOnce("GET", url(ENDPOINTS::GET_ROSTER) + "*", c.reply);
        RosterManager::StartGetRoster();
        EXPECT_EQ(popupText(), std::make_pair(std::string("SORRY"), c.rosterText));

        // The roster error popup is removed for the same reason before the redeem is tried with
        // the same reply.
        app().engine().DestroyImmediate(&MessagePopup::instanceObject->gameObject());
        app().step();
        http().replyOnce("POST", url(ENDPOINTS::REDEEM), c.reply);
        int events = 0;
        auto sub = roster().onRedeemSuccess.subscribe([&](const RedeemResult&) { ++events; });
        RosterManager::StartRedeemRegisterTile("T000000009");
        EXPECT_EQ(popupText(), std::make_pair(std::string("SORRY"), c.redeemText));
        // Gives the waiting popup time to close, and a wrongly raised success event time to
        // arrive, before both are checked.
        app().advance(1);
        EXPECT_EQ(events, 0);
        EXPECT_EQ(WaitingPopup::Instance.get(), nullptr);
    }
}

TEST_F(RosterManagerTest, RegisterSuccessJoinsNewTilesAndFetches) {
    signInWithRoster();
    // The Tile member is what has to end up in newRegisterTiles. The scripted roster does not
    // contain T000000003, so it cannot get there from a fetch.
    http().replyOnce("POST", url(ENDPOINTS::REDEEM),
                     ScriptedHttpClient::ok(R"({"Status":"Success","FindTheGold":true,
                       "Tile":{"_id":"T000000003","Player":"Kenji Arata","Level":"MVP"}})"));
    std::optional<RedeemResult> result;
    auto sub = roster().onRedeemSuccess.subscribe([&](const RedeemResult& r) { result = r; });
    ASSERT_TRUE(RosterManager::StartRedeemRegisterTile("T000000003").has_value());
    // Read while the redeem is still under way, since the waiting popup is gone once the reply has
    // been handled.
    EXPECT_EQ(waitingText(), "Registering Tesselon...");
    ASSERT_TRUE(app().runUntil([&] { return result.has_value(); }, 3));
    // The reply names neither the action nor the requested tile id at its top level; the result
    // given to subscribers carries both along with the server's fields.
    EXPECT_EQ(result->action, RedeemAction::Register);
    EXPECT_EQ(result->tileId, "T000000003");
    EXPECT_TRUE(result->FindTheGold);
    ASSERT_EQ(roster().newRegisterTiles.size(), 1u);
    EXPECT_EQ(roster().newRegisterTiles[0]._id, "T000000003");
    app().advance(1);
    // One fetch from the sign-in and one that follows the successful registration.
    EXPECT_EQ(requestsTo(ENDPOINTS::GET_ROSTER).size(), 2u);
    EXPECT_EQ(WaitingPopup::Instance.get(), nullptr);

    const auto redeem = requestsTo(ENDPOINTS::REDEEM);
    ASSERT_EQ(redeem.size(), 1u);
    // Compared as text, so the order of the members is fixed, and unused ones must be sent as
    // null, not left out.
    EXPECT_EQ(redeem[0].body, R"({"CognitoUserName":"user-1","TileId":"T000000003","Action":"Register",)"
                              R"("Mod":null,"Qty":null,"Item":null})");
    bool json = false;
    for (const auto& [name, value] : redeem[0].headers)
        json |= name == "Content-Type" && value == "application/json";
    EXPECT_TRUE(json);
}

// A tile that was registered before changes nothing in the roster, so unlike a success it adds no
// new tile and starts no fetch.
TEST_F(RosterManagerTest, PreRegisteredRaisesTheEventOnly) {
    signInWithRoster();
    http().replyOnce("POST", url(ENDPOINTS::REDEEM),
                     ScriptedHttpClient::ok(R"({"Status":"Pre-registered"})"));
    int events = 0;
    auto sub = roster().onRedeemSuccess.subscribe([&](const RedeemResult& r) {
        ++events;
        EXPECT_EQ(r.Status, REDEEM_STATUS::PRE_REGISTERED);
    });
    RosterManager::StartRedeemRegisterTile("T000000001");
    app().advance(1);
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(roster().newRegisterTiles.empty());
    // Still just the fetch from the sign-in.
    EXPECT_EQ(requestsTo(ENDPOINTS::GET_ROSTER).size(), 1u);
}

TEST_F(RosterManagerTest, DeregisterRemovesLocallyThenFetches) {
    signInWithRoster();
    http().replyOnce("POST", url(ENDPOINTS::REDEEM), ScriptedHttpClient::ok(R"({"Status":"Success"})"));
    std::vector<std::size_t> sizes;
    // Subscribed after the sign-in's roster has arrived, so the list starts with the first change
    // made by the deregistration.
    auto sub = roster().onGetRoster.subscribe([&](const Roster& r) { sizes.push_back(r.Tiles.size()); });
    RosterManager::StartRedeemDeregisterTile("T000000002");
    EXPECT_EQ(waitingText(), "DE-REGISTERING TESSELON...");
    app().advance(1);
    // Once for the local removal, once for the fetch that follows.
    ASSERT_EQ(sizes.size(), 2u);
    // Two tiles less the removed T000000002 leave one. The fetch then brings back the scripted
    // roster, which still lists both, so the second size is 2 again.
    EXPECT_EQ(sizes[0], 1u);
    EXPECT_EQ(sizes[1], 2u);
}

TEST_F(RosterManagerTest, AssignAddsTheModToTheLocalTile) {
    signInWithRoster();
    // The fetch that follows would replace the patched roster; let it fail quietly for this check.
    http().replyOnce("GET", url(ENDPOINTS::GET_ROSTER) + "*", ScriptedHttpClient::withStatus(500));
    // Answers the assignment with a success, which is what allows the local roster to be changed
    // before any new fetch.
    http().replyOnce("POST", url(ENDPOINTS::REDEEM),
                     ScriptedHttpClient::ok(R"({"Status":"Success","tile":{"_id":"T000000002"},
                       "mod":{"Name":"Autograph","ModID":"MOD000000001","Type":"Autograph"}})"));
    RosterManager::StartRedeemAssignModToTile("T000000002", "Autograph", "MOD000000001");
    EXPECT_EQ(waitingText(), "Assigning Mod...");
    app().advance(1);
    // This is the tile whose Mods were null in the roster, so the assignment has to create the
    // list as well as add to it.
    const Tile& tile = roster().getRosterResult().Tiles[1];
    ASSERT_TRUE(tile.Mods.has_value());
    ASSERT_EQ(tile.Mods->size(), 1u);
    EXPECT_EQ((*tile.Mods)[0].ModID, "MOD000000001");
    // The request identifies the mod by name and id only; the type appears in the reply alone.
    EXPECT_NE(
        requestsTo(ENDPOINTS::REDEEM)[0].body.find(R"("Mod":{"Name":"Autograph","ModID":"MOD000000001"})"),
        std::string::npos);
}

TEST_F(RosterManagerTest, RedeemBodiesPerAction) {
    signIn();
    app().step(3);
    // A standing reply, as each case sends a redeem. Its status is not a success, which keeps the
    // cases from changing the roster between them.
    http().reply("POST", url(ENDPOINTS::REDEEM), ScriptedHttpClient::ok(R"({"Status":"Invalid Tile"})"));
    // A call to start, the exact body it must send and the waiting text it must show.
    struct Case {
        std::function<void()> start;
        std::string body;
        std::string waiting;
    };
    // The sign of the diamond count picks the action, and Qty carries the size without the sign: 3
    // becomes Add with 3, and -2 becomes Subtract with 2. Zero falls on the Subtract side and is
    // sent as a null Qty. Registering a mod is an Assign without a tile and with a null mod name,
    // but has its own waiting text; unassigning shows the general one.
    const std::vector<Case> cases = {
        {[] { RosterManager::StartRedeemEditDiamonds(3); },
         R"({"CognitoUserName":"user-1","TileId":null,"Action":"Add","Mod":null,"Qty":3,"Item":"Diamonds"})",
         "Registering Tesselon..."},
        {[] { RosterManager::StartRedeemEditDiamonds(-2); },
         R"({"CognitoUserName":"user-1","TileId":null,"Action":"Subtract","Mod":null,"Qty":2,"Item":"Diamonds"})",
         "Registering Tesselon..."},
        {[] { RosterManager::StartRedeemEditDiamonds(0); },
         R"({"CognitoUserName":"user-1","TileId":null,"Action":"Subtract","Mod":null,"Qty":null,"Item":"Diamonds"})",
         "Registering Tesselon..."},
        {[] { RosterManager::StartRedeemRegisterMod("MOD000000777"); },
         R"({"CognitoUserName":"user-1","TileId":null,"Action":"Assign","Mod":{"Name":null,"ModID":"MOD000000777"},"Qty":null,"Item":null})",
         "Registering Mod..."},
        {[] { RosterManager::StartRedeemUnassignModFromTile("T000000001", "MVP", "MOD000000002"); },
         R"({"CognitoUserName":"user-1","TileId":"T000000001","Action":"Unassign","Mod":{"Name":"MVP","ModID":"MOD000000002"},"Qty":null,"Item":null})",
         "Registering Tesselon..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // The request list keeps growing over the cases, so each case is measured against the
        // count before it.
        const std::size_t before = requestsTo(ENDPOINTS::REDEEM).size();
        c.start();
        // Has to come before the time advance, which lets the reply arrive and the popup close.
        EXPECT_EQ(waitingText(), c.waiting);
        app().advance(1);
        const auto sent = requestsTo(ENDPOINTS::REDEEM);
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back().body, c.body);
    }
}

TEST_F(RosterManagerTest, UpdateTilesGoOneAfterAnother) {
    signInWithRoster();
    // Set after the sign-in so that only the updates are slowed. With four frames of delay, the
    // first reply is still outstanding after the two frames stepped below.
    http().replyDelayFrames = 4;
    // The same body answers all three updates, so the event shows how many were handled, while the
    // request bodies show which tiles they were for.
    http().reply("POST", url(ENDPOINTS::UPDATE_TILE),
                 ScriptedHttpClient::ok(R"({"_id":"T1","Favorite":true})"));
    int updated = 0;
    auto sub = roster().onUpdatedTile.subscribe([&](const Tile& t) {
        ++updated;
        EXPECT_TRUE(t.Favorite);
    });
    RosterManager::StartUpdateTiles({"T000000001", "T000000002", "T000000003"}, true);
    app().step(2);
    EXPECT_EQ(requestsTo(ENDPOINTS::UPDATE_TILE).size(), 1u); // the next waits for the reply
    // Three events mean that each reply released the next update, until the list was used up.
    ASSERT_TRUE(app().runUntil([&] { return updated == 3; }, 3));
    const auto sent = requestsTo(ENDPOINTS::UPDATE_TILE);
    ASSERT_EQ(sent.size(), 3u);
    // The second request carries the second id, so the tiles go out in the order they were given.
    EXPECT_EQ(sent[1].body, R"({"Favorite":true,"TileId":"T000000002"})");

    // The one-time failure goes before the standing success reply. Its plain-text body is not
    // shown; the popup has only the fixed text.
    http().replyOnce("POST", url(ENDPOINTS::UPDATE_TILE), ScriptedHttpClient::withStatus(500, "oops"));
    RosterManager::StartUpdateTile("T000000001", false);
    EXPECT_EQ(popupText(),
              std::make_pair(
                  std::string("SORRY"),
                  std::string("Failed to Update Tesselon\n Please check your connection\n and try again")));
}

TEST_F(RosterManagerTest, TileLookupNeedsTenCharacters) {
    // The second History entry is a bare number, there to show that one unreadable entry does not
    // lose the rest of the reply.
    http().reply("GET", url(ENDPOINTS::SEARCH_TILE_INFO) + "*",
                 ScriptedHttpClient::ok(R"({"Tile":"T000000001","Player":"Avery Brooks","Owner":"user-1",
                   "TromoID":"TR-0042","History":[{"Date":"2024-01-02","Action":"Register","Owner":"user-1"}, 7]})"));
    std::optional<RosterManager::TileInfo> info;
    auto sub = roster().OnGetTileInfo.subscribe([&](const RosterManager::TileInfo& i) { info = i; });
    // Each of these three ids must be refused without a request or a waiting popup. The third
    // takes ten bytes in UTF-8 but is nine characters long, so a check on the byte length would
    // let it through.
    RosterManager::GetTileInfo("T00000000");   // 9
    RosterManager::GetTileInfo("T0000000011"); // 11
    RosterManager::GetTileInfo("T0000000\u00C9"); // 9 characters in 10 bytes
    app().step(3);
    EXPECT_TRUE(requestsTo(ENDPOINTS::SEARCH_TILE_INFO).empty());
    EXPECT_EQ(WaitingPopup::Instance.get(), nullptr);

    http().replyDelayFrames = 60; // long enough for the popup to show
    RosterManager::GetTileInfo("T000000001");
    EXPECT_EQ(waitingText(), "Waiting...");
    ASSERT_TRUE(app().runUntil([&] { return info.has_value(); }, 3));
    EXPECT_EQ(requestsTo(ENDPOINTS::SEARCH_TILE_INFO)[0].url,
              url(ENDPOINTS::SEARCH_TILE_INFO) + "?TileId=T000000001");
    ASSERT_EQ(info->History.size(), 1u); // the broken history entry is left out
    EXPECT_EQ(info->History[0].Action, "Register");
    // The info event can come before the waiting popup is gone, so a few frames pass before its
    // absence is checked.
    app().step(2);
    EXPECT_EQ(WaitingPopup::Instance.get(), nullptr);

    // Emptied so that the next wait ends on the new reply and not on the info already held.
    info.reset();
    // The escape takes exactly four hex digits, so the nine digits after it remain separate
    // characters.
    RosterManager::GetTileInfo("\u00C9000000001"); // 10 characters in 11 bytes
    ASSERT_TRUE(app().runUntil([&] { return info.has_value(); }, 3));
    ASSERT_EQ(requestsTo(ENDPOINTS::SEARCH_TILE_INFO).size(), 2u);
    // The query value is escaped byte by byte: the accented letter is C3 89 in UTF-8 and so
    // becomes %C3%89, while the digits stay as they are.
    EXPECT_EQ(requestsTo(ENDPOINTS::SEARCH_TILE_INFO)[1].url,
              url(ENDPOINTS::SEARCH_TILE_INFO) + "?TileId=%C3%89000000001");
}

TEST_F(RosterManagerTest, CancelAccountEndsAtLogin) {
    signInWithRoster();
    http().replyOnce("POST", url(ENDPOINTS::CANCEL_ACCOUNT), ScriptedHttpClient::ok("{}"));
    ASSERT_TRUE(RosterManager::StartCancelAccout().has_value());
    // This popup has no title, which popupText reports as an empty string.
    EXPECT_EQ(popupText(), std::make_pair(std::string(), std::string("Account has been deleted.")));
    EXPECT_EQ(requestsTo(ENDPOINTS::CANCEL_ACCOUNT)[0].body, R"({"CognitoUserName":"user-1"})");
    // Deleting the account also ends the session: the app goes back to the login scene, and the
    // cached roster is removed with it.
    EXPECT_TRUE(app().runUntilScene("Login", 5));
    EXPECT_FALSE(AuthenticationManager::Instance->isAuthenticated());
    EXPECT_FALSE(app().preferences().hasKey(RosterManager::API_CACHE_KEYS::ROSTER_MANAGER_ROSTERS));
}

// A roster or redeem reply that comes back after its session ended belongs to an account that is gone:
// it is dropped with a log line, and nothing of it is cached, shown, stored or announced.
TEST_F(RosterManagerTest, LateRepliesAfterTheSessionEndedAreDropped) {
    // Has no tiles, so the check for an empty tile list below holds in all three cases, and the id
    // alone tells the two accounts apart.
    const std::string otherRoster = R"({"TromoID": "TR-0099", "CognitoUserName": "user-2", "Tiles": []})";
    // The user name is part of the pattern, so that each account gets its own roster and a late
    // reply can be recognised by its id.
    http().reply("GET", url(ENDPOINTS::GET_ROSTER) + "?CognitoUserName=user-1*",
                 ScriptedHttpClient::ok(kRoster));
    http().reply("GET", url(ENDPOINTS::GET_ROSTER) + "?CognitoUserName=user-2*",
                 ScriptedHttpClient::ok(otherRoster));
    http().reply(
        "POST", url(ENDPOINTS::REDEEM),
        ScriptedHttpClient::ok(R"({"Status":"Success","Tile":{"_id":"T000000003","Player":"Kenji Arata"}})"));
    AuthenticationManager& auth = *AuthenticationManager::Instance;
    struct Case {
        const char* what;
        std::function<void()> endSession;
        std::string tromoIdAfter; // empty: none stored
    };
    // Three ways for a session to end while its replies are still outstanding. The third is the
    // hardest: someone is signed in when the old replies arrive, so asking only whether a user is
    // signed in would let them through.
    const std::vector<Case> cases = {
        {"sign-out",
         [&] {
             auth.setAuthStatus(AUTHENTICATION_STATUS::SIGN_OUT);
             auth.setAuthStatus(AUTHENTICATION_STATUS::NONE);
         },
         ""},
        {"account deleted", [&] { auth.SetAuthNone(); }, ""},
        {"another user signed in",
         [&] {
             auth.setAuthStatus(AUTHENTICATION_STATUS::LOG_IN);
             signIn("user-2");
         },
         "TR-0099"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case leaves user-2 signed in, and others may leave state behind, so each pass
        // starts from a session that has ended.
        auth.setAuthStatus(AUTHENTICATION_STATUS::NONE);
        app().step(3);
        roster().newRegisterTiles.clear();
        // Set before the sign-in so that both the roster fetch it starts and the redeem below are
        // still unanswered when the session ends.
        http().replyDelayFrames = 20;
        signIn("user-1");
        ASSERT_TRUE(RosterManager::StartRedeemRegisterTile("T000000003").has_value());
        std::vector<Roster> shown;
        int redeemed = 0;
        // Subscribed after the sign-in but before the session ends, so whatever the late replies
        // might announce is caught.
        auto rosters = roster().onGetRoster.subscribe([&](const Roster& r) { shown.push_back(r); });
        auto redeems = roster().onRedeemSuccess.subscribe([&](const RedeemResult&) { ++redeemed; });
        c.endSession();
        // Far longer than the 20 frames of delay, so the old replies have arrived, and in the
        // third case the new user's roster as well.
        app().advance(2);

        // Announcements as such are allowed, since ending a session or signing in as user-2 may
        // publish a roster; only the old account's id is forbidden.
        for (const Roster& r : shown)
            EXPECT_NE(r.TromoID, "TR-0042") << "the old account's roster reached the screens";
        EXPECT_NE(roster().getRosterResult().TromoID, "TR-0042");
        EXPECT_TRUE(roster().getRosterResult().Tiles.empty());
        EXPECT_EQ(redeemed, 0);
        EXPECT_TRUE(roster().newRegisterTiles.empty());
        // A missing preference reads as empty text, which is why an empty expected id stands for
        // none stored.
        EXPECT_EQ(app().preferences().getString(PlayerPrefConstants::TROMO_ID), c.tromoIdAfter);
        EXPECT_EQ(app().preferences().getString(RosterManager::API_CACHE_KEYS::ROSTER_MANAGER_ROSTERS),
                  c.tromoIdAfter.empty() ? "" : otherRoster);
        // The user is not told about a dropped reply; only the log mentions it.
        EXPECT_EQ(MessagePopup::instanceObject.get(), nullptr);
        EXPECT_TRUE(app().logged("GetRoster: the reply came after its session ended; dropped"));
        EXPECT_TRUE(app().logged("Redeem: the reply came after its session ended; dropped"));
    }
}

// Fills the Hidden collection before the launch, as the fixture calls seed ahead of it, so the app
// finds the entries at start-up.
class HiddenRosterTest : public RosterFixture {
protected:
    void seed(platform::FakeCloudDatabase& db) override {
        db.setDocument("Hidden", "a", nlohmann::json{{"NAME", "Team-A Player"}});
        db.setDocument("Hidden", "b", nlohmann::json{{"NAME", "Past Player"}});
        db.setDocument("Hidden", "c", nlohmann::json{{"NAME", 12}});
        // A field of the wrong kind: logged, the entry and the rest still load.
        db.setDocument("Hidden", "d", nlohmann::json{{"NAME", "Odd Until"}, {"until", true}});
    }
};

TEST_F(HiddenRosterTest, HiddenRostersFollowTheCollection) {
    // The entries arrive some frames after the launch. All four must load, including the two with
    // fields of an unexpected kind.
    ASSERT_TRUE(app().runUntil([&] { return roster().hiddenRosters.size() == 4; }, 5));
    EXPECT_TRUE(app().logged("Hidden/d: until"));
    // The unreadable "until" is treated as absent, so this player stays hidden.
    EXPECT_TRUE(roster().isHiddenRoster("Odd Until"));
    // Names are compared loosely: "Team-A Player" matches although the case differs and a space
    // stands for the hyphen.
    EXPECT_TRUE(roster().isHiddenRoster("team a player")); // no "until": hidden for good
    EXPECT_FALSE(roster().isHiddenRoster(""));
    EXPECT_FALSE(roster().isHiddenRoster("Someone Else"));
    // Index 2 is document "c", as the list follows the order of the document ids.
    EXPECT_EQ(roster().hiddenRosters[2].NAME, "12"); // a number is taken as its text

    platform::CloudMap fields;
    fields.set("NAME", platform::CloudValue::string("Past Player"));
    // The earliest time there is, and so surely past, which makes the hiding of this player run
    // out.
    fields.set("until", platform::CloudValue::timestamp(platform::cloudTimeMin()));
    // Changed while the app is running, without a restart or a call to reload, to show that the
    // list follows the collection.
    cloud.database->setDocument("Hidden", "b", fields);
    ASSERT_TRUE(app().runUntil([&] { return !roster().isHiddenRoster("Past Player"); }, 5));
    EXPECT_FALSE(roster().isHiddenRoster("Past Player"));
    // The other entries are still in force after the update.
    EXPECT_TRUE(roster().isHiddenRoster("Team-A Player"));
}

} // namespace
} // namespace tromo::testing

namespace tromo::testing {
namespace {

// Builds its own app because the fixture launches with the default options, and this one has to be
// offline from the start.
TEST(HiddenRosterOffline, OfflineAtStartNothingIsHiddenForTheRun) {
    TestApp::Options options;
    options.offline = true;
    FakeCloudApp cloud(options);
    cloud.database->setDocument("Hidden", "a", nlohmann::json{{"NAME", "Team-A Player"}});
    cloud.launch();
    // The connection comes back only after the launch. The three seconds that follow would be
    // enough for a late load to show, yet the list must stay empty although the database holds an
    // entry.
    cloud.app->device().reachability = platform::NetworkReachability::ReachableViaLocalAreaNetwork;
    cloud.app->advance(3);
    EXPECT_TRUE(RosterManager::instance->hiddenRosters.empty());
    EXPECT_FALSE(RosterManager::instance->isHiddenRoster("Team-A Player"));
}

} // namespace
} // namespace tromo::testing
