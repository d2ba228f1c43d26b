// The services that tromo-devstack mounts. To add one: give its folder a library with a DevstackModule,
// add the library to TROMO_DEVSTACK_MODULES in services/devstack/CMakeLists.txt, and add a line below.

#include "services/contenthost/ContentHostModule.h"
#include "services/devstack/Devstack.h"
#include "services/docdb/DocumentDatabaseModule.h"
#include "services/docdb/PushRegistrationModule.h"
#include "services/rosterapi/RosterApiModule.h"
#include "services/userpool/UserPoolModule.h"

namespace tromo::devstack {

std::vector<std::unique_ptr<DevstackModule>> makeAllModules(std::uint32_t randomSeed) {
    std::vector<std::unique_ptr<DevstackModule>> modules;
    modules.push_back(std::make_unique<ContentHostModule>());
    modules.push_back(std::make_unique<DocumentDatabaseModule>());
    modules.push_back(std::make_unique<PushRegistrationModule>());
    auto pool = std::make_unique<UserPoolModule>();
    // The roster API checks identity tokens against the pool's published keys; both live as long as the list.
    RosterApiModule::Options roster;
    roster.randomSeed = randomSeed;
    roster.keys = [keys = pool.get()] { return keys->jwks(); };
    roster.issuer = [issuer = pool.get()] { return issuer->issuer(); };
    roster.onAccountCancelled = [accounts = pool.get()](const std::string& user) { accounts->disableUser(user); };
    // A signed-out or deleted account's tokens keep their signatures until they expire; the pool knows better.
    roster.sessionLive = [sessions = pool.get()](std::string_view token) {
        return sessions->verifyIdToken(token).has_value();
    };
    modules.push_back(std::move(pool));
    modules.push_back(std::make_unique<RosterApiModule>(std::move(roster)));
    return modules;
}

} // namespace tromo::devstack
