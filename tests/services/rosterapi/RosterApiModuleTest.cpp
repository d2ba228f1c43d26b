/*
 * Exercises the roster API module in-process, with no socket: the fixture signs its own identity
 * tokens, hands them with a query or a JSON body straight to the module, and the tests judge the
 * reply's status and body. Signer, clock and module are tied together by callbacks in the options,
 * so signing and checking share one key and one frozen time. Each test opens a new module, but
 * inside a test the calls depend on their order, since later expectations build on earlier
 * registrations, balances or cancellations.
 */
#include "services/rosterapi/RosterApiModule.h"

#include "services/userpool/TokenSigner.h"

#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

namespace tromo::devstack {
namespace {

using nlohmann::json;

// The roster API on its own, its tokens signed here with a key whose JWKS it is given.
class RosterApiModuleTest : public ::testing::Test {
protected:
    // Opening is checked with EXPECT because gtest's ASSERT macros return from the function and
    // cannot be used in a constructor. A failed open is therefore recorded, and the test body
    // still runs.
    RosterApiModuleTest() : module(options()) { EXPECT_TRUE(module.open({}, TROMO_CONTENT_DIR)); }

    // The key and clock callbacks capture the fixture and read it when called, so the fixture must
    // outlive each module built from these options. A second module made from them accepts the
    // same signer's tokens.
    RosterApiModule::Options options() {
        RosterApiModule::Options o;
        o.keys = [this] { return signer.jwks(); };
        o.issuer = [] { return std::string("http://127.0.0.1/userpool/pool"); };
        // A fixed seed, so that a test counting random wins does not get a different seed on each
        // run.
        o.randomSeed = 7;
        // Time stands still for the module. Expired tokens are made with a negative lifetime, not
        // by moving the clock.
        o.clock = [this] { return now; };
        return o;
    }
    // Lifetime is in seconds from the frozen time: 3600 gives a token good for an hour, -10 one
    // whose expiry lies ten seconds in the past. The issuer has to stay the same text as in
    // options().
    json claims(const std::string& user, std::int64_t lifetime = 3600,
                const std::string& aud = "tromo-dev-client") const {
        const auto iat = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
        return {{"sub", "sub-" + user},
                {"cognito:username", user},
                {"aud", aud},
                {"iss", "http://127.0.0.1/userpool/pool"},
                {"token_use", "id"},
                {"iat", iat},
                {"exp", iat + lifetime},
                {"custom:TromoID", "TR-" + user}};
    }
    std::string token(const std::string& user, std::int64_t lifetime = 3600,
                      const std::string& aud = "tromo-dev-client") const {
        return signer.sign(claims(user, lifetime, aud));
    }
    // A good token for the user with one claim replaced, signed as the pool would.
    std::string tokenWith(const std::string& user, const char* claim, const json& value) const {
        // Starts from claims that are accepted and signs after the change, so the signature holds
        // and a refusal has to come from the altered claim.
        json c = claims(user);
        c[claim] = value;
        return signer.sign(c);
    }
    // A token whose header is the given JSON, its signature left to chance.
    static std::string tokenWithHeader(const json& header) {
        return TokenSigner::base64Url(header.dump()) + "." +
               TokenSigner::base64Url(json{{"cognito:username", "alice"}}.dump()) + "." +
               TokenSigner::base64Url("not a signature");
    }
    RosterApiModule::Reply get(const std::string& endpoint, const std::string& auth,
                               std::map<std::string, std::string> query = {}) {
        // A parameter missing from the map reads as an empty string. The name is copied into a
        // std::string because this map's find takes no string_view.
        return module.handle(
            "GET", endpoint,
            [query](std::string_view n) {
                auto it = query.find(std::string(n));
                return it == query.end() ? std::string() : it->second;
            },
            auth, "");
    }
    RosterApiModule::Reply post(const std::string& endpoint, const std::string& auth, const json& body) {
        return module.handle(
            "POST", endpoint, [](std::string_view) { return std::string(); }, auth, body.dump());
    }
    // Signs a token for the same user that the body names, so the 403 for a mismatch cannot arise
    // here. Game outcomes, refusals included, come back as 200 with a "Status" text; tests that
    // expect another HTTP status call post directly.
    json redeem(const std::string& user, const std::string& action, const json& tileId,
                const json& mod = nullptr) {
        const auto r = post("redeem", token(user),
                            {{"CognitoUserName", user},
                             {"TileId", tileId},
                             {"Action", action},
                             {"Mod", mod},
                             {"Qty", nullptr},
                             {"Item", nullptr}});
        EXPECT_EQ(r.status, 200) << r.body;
        return json::parse(r.body);
    }

    // Members are destroyed in reverse order, so signer and now must stay declared above module:
    // its callbacks refer to both.
    TokenSigner signer{std::filesystem::path()};
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
    RosterApiModule module;
};

TEST_F(RosterApiModuleTest, RefusesForgedExpiredForeignAndMismatchedTokens) {
    // The unaltered token is shown to work first; otherwise a broken setup could pass for the
    // refusals below.
    const std::string good = token("alice");
    EXPECT_EQ(get("roster", good, {{"CognitoUserName", "alice"}}).status, 200);

    // A payload changed after signing.
    const auto dot1 = good.find('.'), dot2 = good.find('.', dot1 + 1);
    const std::string forgedClaims = TokenSigner::base64Url(json{
        {"cognito:username", "bob"},
        {"aud", "tromo-dev-client"},
        {"token_use", "id"},
        {"exp", 9999999999}}.dump());
    // Only the middle part is swapped. For "h.p.s" the dots are at 1 and 3, so this joins "h.",
    // the new payload and ".s", leaving the old signature over claims it was not made for.
    const std::string forged = good.substr(0, dot1 + 1) + forgedClaims + good.substr(dot2);
    // The options hand the module the JWKS of the fixture's signer only, not this one's.
    TokenSigner other{std::filesystem::path()};
    // The rows with a wrongly typed claim are properly signed, so the type itself must be turned
    // down, and as an ordinary 401 instead of a JSON type error escaping from handle. An audience
    // list is refused even though it holds the right value.
    const std::vector<std::pair<const char*, std::string>> refused = {
        {"forged", forged},
        {"expired", token("alice", -10)},
        {"other audience", token("alice", 3600, "someone-else")},
        {"other key", other.sign(json{{"cognito:username", "alice"},
                                      {"aud", "tromo-dev-client"},
                                      {"token_use", "id"},
                                      {"exp", 9999999999}})},
        {"none", ""},
        {"garbage", "a.b"},
        {"alg as a number", tokenWithHeader({{"alg", 1}, {"kid", signer.keyId()}})},
        {"kid as a number", tokenWithHeader({{"alg", "RS256"}, {"kid", 7}})},
        {"a header that is a list", tokenWithHeader(json::array({"RS256"}))},
        {"audience as a list", tokenWith("alice", "aud", json::array({"tromo-dev-client"}))},
        {"expiry as text", tokenWith("alice", "exp", "9999999999")},
        {"user name as a number", tokenWith("alice", "cognito:username", 42)},
        {"public id as a number", tokenWith("alice", "custom:TromoID", 1001)},
    };
    for (const auto& [what, t] : refused) {
        SCOPED_TRACE(what);
        const auto r = get("roster", t, {{"CognitoUserName", "alice"}});
        EXPECT_EQ(r.status, 401);
        EXPECT_EQ(json::parse(r.body)["message"], "Unauthorized");
    }
    // A good token for another user name than the one asked for.
    EXPECT_EQ(get("roster", good, {{"CognitoUserName", "bob"}}).status, 403);
    // The name mismatch shows up as an HTTP status here, unlike an unknown tile, which redeem
    // reports as 200 with "Tile Not Found".
    EXPECT_EQ(
        post("redeem", good, {{"CognitoUserName", "bob"}, {"Action", "Register"}, {"TileId", "x"}}).status,
        403);
}

// One tile and one mod code are followed through two accounts. The steps cannot be reordered: each
// expects the owner left by the one before.
TEST_F(RosterApiModuleTest, RedeemActionsAndOwnership) {
    const auto printed = module.printedBarcodes();
    ASSERT_FALSE(printed.empty());
    const json registered = redeem("alice", "Register", printed[0]);
    EXPECT_EQ(registered["Status"], "Success");
    EXPECT_EQ(registered["Tile"]["_id"], printed[0]);
    EXPECT_EQ(redeem("alice", "Register", printed[0])["Status"], "Pre-registered To Same User");
    EXPECT_EQ(redeem("bob", "Register", printed[0])["Status"], "Pre-registered");
    EXPECT_EQ(redeem("bob", "Register", "NOSUCHTILE")["Status"], "Tile Not Found");

    // Another account's tile cannot be changed.
    EXPECT_EQ(redeem("bob", "Deregister", printed[0])["Status"], "User does not own this tile");
    // The same ownership rule has two forms: redeem answers 200 with a status text, while
    // updatetile answers 403.
    EXPECT_EQ(post("updatetile", token("bob"), {{"TileId", printed[0]}, {"Favorite", true}}).status, 403);
    const auto fav = post("updatetile", token("alice"), {{"TileId", printed[0]}, {"Favorite", true}});
    ASSERT_EQ(fav.status, 200);
    EXPECT_EQ(json::parse(fav.body)["Favorite"], true);

    // Mods: a code registers once; then it can go onto an own tile and off again.
    const json mod = {{"Name", nullptr}, {"ModID", "MVPCARD00001"}};
    // With a null tile, "Assign" claims the code for the account; with a tile id, further down, it
    // puts the claimed mod on that tile.
    EXPECT_EQ(redeem("alice", "Assign", nullptr, mod)["Status"], "Success");
    EXPECT_EQ(redeem("bob", "Assign", nullptr, mod)["Status"], "Mod Already Assigned");
    EXPECT_EQ(redeem("alice", "Assign", nullptr, {{"Name", nullptr}, {"ModID", "NOPE"}})["Status"],
              "Mod Does not exist");
    const json assigned = redeem("alice", "Assign", printed[0], {{"Name", "MVP"}, {"ModID", "MVPCARD00001"}});
    EXPECT_EQ(assigned["Status"], "Success");
    // The keys differ in case by action: "Tile" for a registration, "tile" and "mod" for an
    // assignment. These are const json objects, on which operator[] requires the key to exist.
    EXPECT_EQ(assigned["tile"]["_id"], printed[0]);
    EXPECT_EQ(assigned["mod"]["ModID"], "MVPCARD00001");
    EXPECT_EQ(redeem("alice", "Unassign", printed[0], {{"Name", "MVP"}, {"ModID", "MVPCARD00001"}})["Status"],
              "Success");

    // The lookup shows the owner and the history, to anyone: it asks for no sign-in.
    const auto lookup = get("tileinfo", "", {{"TileId", printed[0]}});
    ASSERT_EQ(lookup.status, 200) << lookup.body;
    const auto info = json::parse(lookup.body);
    EXPECT_EQ(info["Message"], "") << "a found tile's details are shown, not a message";
    EXPECT_EQ(info["Owner"], "alice");
    EXPECT_EQ(info["TromoID"], "TR-alice");
    // Still a single entry: marking the favourite and moving the mod on and off have added nothing
    // to the history.
    ASSERT_EQ(info["History"].size(), 1u);
    EXPECT_EQ(info["History"][0]["Action"], "Register");

    // The bytes FF and FE cannot occur in UTF-8, so the id is refused as a bad request before it
    // counts as an unknown tile.
    EXPECT_EQ(get("tileinfo", "", {{"TileId", "\xFF\xFE"}}).status, 400);

    EXPECT_EQ(redeem("alice", "Deregister", printed[0])["Status"], "Success");
    EXPECT_EQ(redeem("bob", "Register", printed[0])["Status"], "Success");
    // Three entries: alice's registration, her de-registration and bob's registration. A change of
    // owner keeps the earlier history.
    const auto history = json::parse(get("tileinfo", token("bob"), {{"TileId", printed[0]}}).body)["History"];
    EXPECT_EQ(history.size(), 3u);
}

TEST_F(RosterApiModuleTest, QuantitiesAreCountsFromOneAndTheBalanceStaysInRange) {
    // Goes through post because the redeem helper sends a null quantity and expects 200 each time.
    const auto change = [&](const char* action, const json& qty) {
        return post("redeem", token("alice"),
                    {{"CognitoUserName", "alice"}, {"Action", action}, {"Qty", qty}, {"Item", "Diamonds"}});
    };
    struct Case {
        const char* action;
        json qty;
        int status;
        std::int64_t balance;
    };
    // The rows share one balance and run in order: 0 + 10 = 10, 10 - 3 = 7, and a null quantity or
    // a refused one leaves 7. Subtracting 100 stops at 0, and adding 2147483647 twice stops at
    // 2147483647. The odd values catch narrowing and sign slips: 4294967295 cut to 32 signed bits
    // would be -1, and -2147483648 has no positive counterpart in 32 bits.
    const Case cases[] = {
        {"Add", 10, 200, 10},
        {"Subtract", 3, 200, 7},
        {"Subtract", nullptr, 200, 7},
        {"Add", -5, 400, 7},
        {"Subtract", -5, 400, 7},
        {"Add", 0, 400, 7},
        {"Subtract", -2147483648LL, 400, 7},
        {"Add", -2147483648LL, 400, 7},
        {"Add", 4294967295ULL, 400, 7},
        {"Add", 18446744073709551615ULL, 400, 7},
        {"Add", 2.5, 400, 7},
        {"Add", "3", 400, 7},
        {"Subtract", 100, 200, 0},
        {"Add", 2147483647, 200, 2147483647},
        {"Add", 2147483647, 200, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.qty.dump());
        const auto r = change(c.action, c.qty);
        EXPECT_EQ(r.status, c.status) << r.body;
        // Read from the module, not the reply, so a refused request that still changed the balance
        // would show.
        EXPECT_EQ(module.diamonds("alice"), c.balance);
    }
}

TEST_F(RosterApiModuleTest, ACancelledAccountIsRefusedAndNeverComesBack) {
    const auto printed = module.printedBarcodes();
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(redeem("alice", "Register", printed[0])["Status"], "Success");
    // Signed before the cancellation, to stand for a session that was open when the account went.
    const std::string kept = token("alice");
    ASSERT_EQ(post("CancelAccount", kept, {{"CognitoUserName", "alice"}}).status, 200);

    // The token still carries a good signature for an hour, and a newly signed one would too.
    for (const std::string& t : {kept, token("alice")}) {
        // Signature and expiry are both still in order, so this 401 has to come from the module
        // remembering the cancellation.
        EXPECT_EQ(get("roster", t, {{"CognitoUserName", "alice"}}).status, 401);
        EXPECT_EQ(
            post("redeem", t, {{"CognitoUserName", "alice"}, {"Action", "Register"}, {"TileId", printed[1]}})
                .status,
            401);
    }
    const auto info = json::parse(get("tileinfo", "", {{"TileId", printed[1]}}).body);
    EXPECT_EQ(info["Owner"], "") << "nothing was registered for the cancelled account";
    // Cancelling also released the tile that alice had registered.
    EXPECT_EQ(json::parse(get("tileinfo", "", {{"TileId", printed[0]}}).body)["Owner"], "");
    EXPECT_EQ(get("roster", token("bob"), {{"CognitoUserName", "bob"}}).status, 200) << "others go on";
}

TEST_F(RosterApiModuleTest, SeedHasEveryLevelAndFindTheGoldIsRare) {
    // The seeded collector holds a tile of every level, with a mod assigned and one not.
    RosterApiModule seeded(options());
    // Nothing is registered in this second module, so what the collector holds comes from its
    // opening alone.
    ASSERT_TRUE(seeded.open({}, TROMO_CONTENT_DIR));
    const auto r = seeded.handle(
        "GET", "roster",
        [](std::string_view n) {
            return n == "CognitoUserName" ? std::string("collector-1") : std::string();
        },
        token("collector-1"), "");
    const json roster = json::parse(r.body);
    std::set<std::string> levels;
    int withMods = 0;
    for (const auto& t : roster["Tiles"]) {
        // The set drops repeats, so ten entries mean ten different levels however many tiles there
        // are.
        levels.insert(t["Level"].get<std::string>());
        withMods += t["Mods"].empty() ? 0 : 1;
    }
    EXPECT_EQ(levels.size(), 10u);
    EXPECT_EQ(withMods, 1);
    EXPECT_EQ(roster["UnassignedMods"].size(), 1u);

    // About one registration in thirty wins the gold.
    int gold = 0;
    for (int i = 0; i < 600; ++i) {
        // Each round uses a new tile, freed by its first owner so that the winner's registration
        // succeeds instead of ending as "Pre-registered".
        const std::string id = module.giveTile("pool-owner", "Marcus-Vale_2024-25_S2_BASIC");
        redeem("pool-owner", "Deregister", id);
        gold += redeem("winner", "Register", id)["FindTheGold"].get<bool>() ? 1 : 0;
    }
    // At one in thirty, 600 registrations average 20 wins with a spread of about 4.4, so 6 to 44
    // leaves ample room while still catching a prize that is never or far too often given.
    EXPECT_GT(gold, 5);
    EXPECT_LT(gold, 45);
}

TEST_F(RosterApiModuleTest, ABugReportIsKeptOnlyFromItsOwnSignedInAccount) {
    const json report = {{"Title", "Crash"},
                         {"Message", "It closed"},
                         {"TromoID", "TR-alice"},
                         {"CognitoUserName", "alice"},
                         {"DeviceInfo", "Linux"}};
    EXPECT_EQ(post("reportbug", "", report).status, 401);
    EXPECT_EQ(post("reportbug", token("alice", -10), report).status, 401);
    EXPECT_EQ(post("reportbug", token("bob"), report).status, 403);
    json untitled = report;
    untitled["Title"] = "";
    EXPECT_EQ(post("reportbug", token("alice"), untitled).status, 400);
    // Checked after all four refusals: no sign-in, an expired token, another account's token and
    // an empty title.
    EXPECT_TRUE(module.bugReports().empty());

    const auto r = post("reportbug", token("alice"), report);
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(json::parse(r.body)["Status"], "Success");
    ASSERT_EQ(module.bugReports().size(), 1u);
    // The whole object is compared, so a field dropped, added or changed on the way into storage
    // fails here.
    EXPECT_EQ(module.bugReports().front(), report);
}

} // namespace
} // namespace tromo::devstack
