// The services that tromo-devstack mounts. To add one: give its folder a library with a DevstackModule,
// add the library to TROMO_DEVSTACK_MODULES in services/devstack/CMakeLists.txt, and add a line below.

#include "services/contenthost/ContentHostModule.h"
#include "services/devstack/Devstack.h"
#include "services/docdb/DocumentDatabaseModule.h"
#include "services/docdb/PushRegistrationModule.h"
#include "services/userpool/UserPoolModule.h"

namespace tromo::devstack {

std::vector<std::unique_ptr<DevstackModule>> makeAllModules() {
    std::vector<std::unique_ptr<DevstackModule>> modules;
    modules.push_back(std::make_unique<ContentHostModule>());
    modules.push_back(std::make_unique<DocumentDatabaseModule>());
    modules.push_back(std::make_unique<PushRegistrationModule>());
    modules.push_back(std::make_unique<UserPoolModule>());
    return modules;
}

} // namespace tromo::devstack
