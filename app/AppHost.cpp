/*
 * Sets up one run of the app in dependency order: component types first, then the random seed, the
 * stores and the content catalogue, and last the service set that points at them. Nothing is shown
 * until launch() is called, and the first scene loads only if the catalogue initializes
 * successfully.
 */
#include "app/AppHost.h"

#include "data/Definitions.h"
#include "data/RandomHelper.h"
#include "platform/engine/Device.h"
#include "platform/engine/Log.h"
#include "platform/store/MemoryPreferences.h"
#include "platform/store/MemorySecureStore.h"
#include "platform/store/SqlitePreferences.h"

namespace tromo {

using namespace platform;

void registerAppTypes();

// engine_ is declared before device_, so it already exists when makeDevice() runs here; the order
// of the members in the class matters.
AppHost::AppHost(AppOptions options, const DeviceFactory& makeDevice) : device_(makeDevice()) {
    registerTypes();
    RandomHelper::seed(options.randomSeed);
    if (options.dataDir) {
        auto sqlite = std::make_unique<SqlitePreferences>(*options.dataDir / "prefs.db");
        if (sqlite->isOpen())
            preferences_ = std::move(sqlite);
        else
            Log::warning("preferences will not survive this run");
    }
    // Still null when no dataDir was given or when the database did not open, so preferences() has
    // an object to return either way.
    if (!preferences_) preferences_ = std::make_unique<MemoryPreferences>();
    // FIXME: tokens move into the sealed file store with the account work; nothing stores them yet.
    secureStore_ = std::make_unique<MemorySecureStore>();
    content_ = std::make_unique<ContentCatalogue>(options.contentDir);
    // Holds raw pointers to the other members, so it is made after them; as the last member
    // declared, it is also destroyed first.
    services_ = std::make_unique<ScopedServices>(
        Services{preferences_.get(), secureStore_.get(), device_.get(), content_.get()});
}

AppHost::~AppHost() = default;

void AppHost::registerTypes() { registerAppTypes(); }

void AppHost::launch() {
    content_->initialize().then([this](const Operation<std::string>& op) {
        if (!op.succeeded()) {
            Log::error("the app cannot start without its content: " + op.error());
            return;
        }
        Log::info("loadScene " + std::string(SCREENS::INITIAL_LOADING));
        content_->loadScene(std::string(SCREENS::INITIAL_LOADING), LoadSceneMode::Single);
    });
}

} // namespace tromo
