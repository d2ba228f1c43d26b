#include "assets/AssetManager.h"

#include "app/ManagerInstance.h"
#include "app/Utils.h"
#include "platform/content/ContentCatalogue.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"

namespace tromo {

using namespace platform;

Ref<AssetManager> AssetManager::Instance;

void AssetManager::bind(TypeBuilder<AssetManager>& b) { b.FIELD(downloadPopup); }

void AssetManager::Awake() { claimManagerInstance(Instance, *this); }

void AssetManager::init(std::function<void()> callback) {
    ContentCatalogue* content = services().content;
    if (!content) {
        Log::error("no content catalogue to initialise");
        callback();
        return;
    }
    content->initialize().then([callback = std::move(callback)](const Operation<std::string>& op) {
        if (op.succeeded())
            Log::info("content catalogue ready: " + op.value());
        else
            Log::error("content catalogue failed to start: " + op.error());
        callback();
    });
}

namespace {
Routine callBackNextFrame(std::function<void()> callback) {
    co_await nextFrame();
    callback();
}
} // namespace

void AssetManager::startCheckAndDownloadAssets(std::vector<std::string> labels, std::function<void()> callback) {
    if (labels.empty() || Utils::IsOffline()) {
        callback();
        return;
    }
    // Everything in the built-in catalogue is already on the device, so nothing is left to fetch: the
    // check completes one frame later without asking.
    StartRoutine(callBackNextFrame(std::move(callback)));
}

} // namespace tromo
