#pragma once

#include "services/devstack/DevstackModule.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tromo::devstack {

// The maker's roster API stood in for on loopback, its data in SQLite: roster, redeem (every action),
// updatetile, CancelAccount, tileinfo with ownership history, newuser and reportbug.
//
// Every request but newuser and tileinfo (which the app offers before sign-in) carries the user
// pool's identity token in "Authorization". The token's RS256 signature is checked against the pool's
// published keys (JWKS), and so are its expiry, its audience (the app client), its issuer and its use
// ("id"); the pool is then asked whether the token's session is still live. The user name in a request
// must be the token's own, and an account touches only its own tiles and mods. A cancelled account is
// gone for good: its tokens are refused and no later request brings it back. Each printed barcode (a
// tile id) registers once; about one registration in `goldOneIn` wins the find-the-gold mod.
class RosterApiModule final : public DevstackModule {
public:
    struct Options {
        // The user pool's JWKS document ({"keys": [...]}); asked for each check so that new keys count.
        std::function<nlohmann::json()> keys;
        std::string audience = "tromo-dev-client";
        // The pool's issuer, asked for each check (it is known once the pool is mounted); empty: not checked.
        std::function<std::string()> issuer;
        int goldOneIn = 30;
        std::uint32_t randomSeed = 0; // 0: from the system
        // Seed the sample accounts and tiles on first start.
        bool seed = true;
        std::function<std::chrono::system_clock::time_point()> clock;
        // Told the user name of each cancelled account (the devstack disables it in the user pool).
        std::function<void(const std::string&)> onAccountCancelled;
        // Whether the pool still stands behind an identity token that passed every other check: its
        // session not signed out, its account not deleted. Empty: every such token counts.
        std::function<bool(std::string_view idToken)> sessionLive;
    };
    struct Reply {
        int status = 200;
        std::string body;
    };

    explicit RosterApiModule(Options options);
    ~RosterApiModule() override;

    std::string name() const override { return "rosterapi"; }
    void mount(httplib::Server& server, const DevstackContext& context) override;
    void writeSettings(nlohmann::json& settings, const DevstackContext& context) const override;

    // Opens the store (an empty folder: in memory) and seeds it; mount calls it with the context's folder.
    bool open(const std::filesystem::path& dataDir, const std::filesystem::path& contentDir);
    // One request, without HTTP: method, endpoint ("roster"), the query's TileId/CognitoUserName/AppID
    // values, the Authorization value and the body. Safe from any thread.
    Reply handle(std::string_view method, std::string_view endpoint,
                 const std::function<std::string(std::string_view)>& query, std::string_view authorization,
                 std::string_view body);
    // The claims of a token that passes every check; none otherwise (the reason in `why`).
    std::optional<nlohmann::json> verifyToken(std::string_view token, std::string& why) const;

    // Seeded, unowned tile ids printed on the sample pictures (content/config/PrintedBarcodes.json).
    std::vector<std::string> printedBarcodes() const;
    // Makes the roster's record of a user-pool account, with the pool's collector id and address, unless
    // it has one already; for seeding.
    void addAccount(const std::string& username, const std::string& tromoId, const std::string& email);
    // Makes an account own a fresh tile of the design; for tests and seeding. Returns the tile id.
    std::string giveTile(const std::string& username, const std::string& sku);
    // Adds a mod code that nobody holds yet.
    void addModCode(const std::string& code, const std::string& name, const std::string& type);
    // The account's count of the counted item that Add and Subtract change; 0 for no such account.
    std::int64_t diamonds(const std::string& username) const;
    // The bug reports kept so far, oldest first, each the body it was sent with.
    std::vector<nlohmann::json> bugReports() const;

private:
    struct Store;
    std::unique_ptr<Store> store_;
    Options options_;
    mutable std::mutex mutex_;
    std::mt19937 random_;
};

} // namespace tromo::devstack
