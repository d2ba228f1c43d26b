#pragma once

#include "services/devstack/DevstackModule.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tromo::devstack {

class TokenSigner;
class UserPoolDatabase;

// The hosted user pool, stood in for on loopback: the same JSON protocol the app speaks (POST to
// /userpool/ with "X-Amz-Target: AWSCognitoIdentityProviderService.<Operation>"), accounts in SQLite in
// the data folder with e-mail addresses as sign-in names, SRP checked against a stored verifier (never
// the password), RS256 id and access tokens, opaque refresh tokens that a global sign-out revokes, and
// the service's error types and messages.
//
// Codes are not mailed: each one is appended as a JSON line to `userpool-outbox.jsonl` in the data
// folder (readable only by its owner), with the confirmation link for sign-ups. The signing key's JWKS
// document is served at /userpool/<pool id>/.well-known/jwks.json.
class UserPoolModule final : public DevstackModule {
public:
    struct Options {
        std::string poolId = "us-east-1_TromoDev";
        std::string clientId = "tromo-dev-client";
        std::string region = "us-east-1";
        int idTokenSeconds = 3600;
        int accessTokenSeconds = 3600;
        int refreshTokenDays = 30;
        int confirmationCodeHours = 24;
        int resetCodeHours = 1;
        // Wrong codes tried before a code stops working.
        int codeAttempts = 5;
        // The module's clock; the system clock when empty. Tests move it to see tokens expire.
        std::function<std::chrono::system_clock::time_point()> clock;
    };

    // One delivered code, as the outbox file holds it.
    struct Message {
        std::string to;
        std::string username;
        std::string purpose; // "confirm-sign-up" or "reset-password"
        std::string code;
        std::string link; // sign-ups only
    };

    UserPoolModule();
    explicit UserPoolModule(Options options);
    ~UserPoolModule() override;

    std::string name() const override { return "userpool"; }
    void mount(httplib::Server& server, const DevstackContext& context) override;
    // userPoolEndpoint, userPoolRegion, userPoolId, userPoolClientId.
    void writeSettings(nlohmann::json& settings, const DevstackContext& context) const override;

    // For the other stand-in services and for tests; safe from any thread.
    //
    // The claims of an id token this pool issued for its app client, still within its lifetime and
    // from a session that has not been signed out; none otherwise.
    std::optional<nlohmann::json> verifyIdToken(std::string_view token) const;
    // Disables the account (by user name or e-mail address), as a deleted account is: it can no longer
    // sign in or renew its session. False when there is no such account.
    bool disableUser(std::string_view usernameOrEmail);
    // The collector id (custom:TromoID) of an account, by user name or e-mail address; none when there is
    // no such account.
    std::optional<std::string> tromoId(std::string_view usernameOrEmail) const;
    std::filesystem::path outboxFile() const;
    // The codes delivered since the module was mounted, oldest first.
    std::vector<Message> deliveredMessages() const;
    nlohmann::json jwks() const;
    std::string issuer() const;
    // Time spent inside the protocol's handlers so far, for benchmarks.
    std::chrono::nanoseconds handlingTime() const;

    // Answers one protocol request (the target operation's name and the body); public so that tests and
    // benchmarks can drive it without HTTP. Returns the HTTP status and the JSON reply.
    std::pair<int, nlohmann::json> handle(std::string_view operation, std::string_view body,
                                          std::string_view contentType);

private:
    struct State;
    std::unique_ptr<State> state_;
    Options options_;
    mutable std::mutex mutex_;
};

} // namespace tromo::devstack
