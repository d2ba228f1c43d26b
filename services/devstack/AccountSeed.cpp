/*
 * Creates a ready-to-use account by calling a devstack's modules directly in the process, not over
 * HTTP. The order matters: sign-up makes the pool deliver a confirmation code, confirming uses
 * that code, and only then is the pool's id for the user read and passed to the roster, which
 * receives the account before its tiles. The first refusal ends the work with its reason in error.
 */
#include "services/devstack/AccountSeed.h"

#include "services/devstack/Devstack.h"
#include "services/rosterapi/RosterApiModule.h"
#include "services/userpool/UserPoolModule.h"

#include <fstream>
#include <random>

namespace tromo::devstack {

using json = nlohmann::json;

namespace {

constexpr const char* kContentType = "application/x-amz-json-1.1";

// The pool's answer to one protocol call; false with the pool's own message when it refused.
bool call(UserPoolModule& pool, const char* operation, const json& body, std::string& error) {
    const auto [status, reply] = pool.handle(operation, body.dump(), kContentType);
    if (status == 200)
        return true;
    // Falls back from the reply's message to its error type and then to "refused", so the caller
    // gets a reason even from a bare reply.
    error = std::string(operation) + ": " + reply.value("message", reply.value("__type", "refused"));
    return false;
}

} // namespace

bool seedAccount(const Devstack& devstack, const SeedAccount& account, std::string& error) {
    UserPoolModule* pool = devstack.module<UserPoolModule>();
    RosterApiModule* roster = devstack.module<RosterApiModule>();
    if (!pool || !roster) {
        error = "the devstack has no user pool or roster API to make the account in";
        return false;
    }
    const std::string clientId = devstack.settings().value("userPoolClientId", "");
    // The sign-in name is the address; the pool's own user name only has to be new.
    std::random_device random;
    // The remainder plus the offset is always eight digits, from 10000000 to 99999999.
    const std::string username = "trial-" + std::to_string(random() % 90000000 + 10000000);
    json attributes = json::array({{{"Name", "email"}, {"Value", account.email}}});
    if (!account.publicName.empty())
        attributes.push_back({{"Name", "preferred_username"}, {"Value", account.publicName}});
    if (!call(*pool, "SignUp",
              {{"ClientId", clientId},
               {"Username", username},
               {"Password", account.password},
               {"UserAttributes", attributes}},
              error))
        return false;
    std::string code;
    // Stands in for reading the mail. The last matching message wins, and with no match the code
    // stays empty and goes to the pool as it is.
    for (const UserPoolModule::Message& message : pool->deliveredMessages())
        if (message.username == username && message.purpose == "confirm-sign-up")
            code = message.code;
    if (!call(*pool, "ConfirmSignUp",
              {{"ClientId", clientId}, {"Username", username}, {"ConfirmationCode", code}}, error))
        return false;
    const auto tromoId = pool->tromoId(username);
    if (!tromoId) {
        error = "the confirmed account is gone";
        return false;
    }
    roster->addAccount(username, *tromoId, account.email);
    std::ifstream in(devstack.context().contentDir / "config" / "PrintedBarcodes.json");
    // Parsing without exceptions turns a missing or malformed file into a value that is not an
    // array. The account is then made without tiles and still counts as a success.
    const json printed = json::parse(in, nullptr, false);
    int given = 0;
    if (printed.is_array())
        for (const json& design : printed) {
            if (given >= account.tiles)
                break;
            // The object test must come first, because value() throws on other JSON types. Entries
            // without a text SKU do not use up the tile count.
            if (design.is_object() && design.value("SKU", json()).is_string()) {
                roster->giveTile(username, design["SKU"].get<std::string>());
                ++given;
            }
        }
    return true;
}

} // namespace tromo::devstack
