/*
 * Keeps the app's content up to date and asks the user before downloading it. init starts the
 * catalogue, then checks it for updates and stores the locator whose keys stand for all assets. A
 * download run measures the size, asks through the popup, fetches while showing progress, and then
 * runs the caller's callback or offers a retry. Starting a new check or download stops the earlier
 * one of its kind. The manager also lends its references to other parts through hooks, and readies
 * the tracker and its dataset files.
 */
#include "assets/AssetManager.h"

#include <fstream>
#include <sstream>

#include "platform/engine/Files.h"
#include "platform/engine/ManagerInstance.h"
#include "app/BackKeyController.h"
#include "app/BasePopup.h"
#include "app/Utils.h"
#include "data/ConfigManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Services.h"

namespace tromo {

using namespace platform;

Ref<AssetManager> AssetManager::instance;

namespace {

AssetSettings& installedSettings() {
    // Created on first use and shared by all managers, so install can be called before a manager
    // exists.
    static AssetSettings settings;
    return settings;
}

void call(const std::function<void()>& action) {
    // Callbacks are optional here, and calling an empty std::function would throw.
    if (action) action();
}

// What the user answered to the download question. Shared with the popup's actions, which may outlive
// the routine that asked (a newer run replaces it while the question is up).
struct Answer {
    // Both false means the user has not answered yet.
    bool confirmed = false;
    bool cancelled = false;
};

} // namespace

void AssetManager::bind(TypeBuilder<AssetManager>& b) {
    b.TROMO_FIELD(PlayerConfigsRef)
        .TROMO_FIELD(PlayerListRef)
        .TROMO_FIELD(TeamListRef)
        .TROMO_FIELD(DemoRostersRef)
        .TROMO_FIELD(DuoRef)
        .TROMO_FIELD(TrioRef)
        .TROMO_FIELD(MasterTilesRef)
        .TROMO_FIELD(SlugSKURef)
        .TROMO_FIELD(TipOfTheDayRef)
        .TROMO_FIELD(legendaryVFXPrefab)
        .TROMO_FIELD(downloaderPopup);
}

void AssetManager::install(AssetSettings settings) {
    installedSettings() = std::move(settings);
}

const AssetSettings& AssetManager::settings() {
    return installedSettings();
}

void AssetManager::Awake() {
    // Done first, because the hooks below reach the manager through instance.
    claimManagerInstance(instance, *this);
    BasePopup::creationHost = this;
    // The hook captures no manager and looks up the current one when called, so it keeps working
    // after a manager is replaced and gives null when there is none.
    BackKeyController::downloaderPopupObject = [] {
        AssetManager* assets = instance.get();
        AssetDownloaderProgressPopup* popup = assets ? assets->DownloaderPopup() : nullptr;
        return popup ? &popup->gameObject() : nullptr;
    };
    // The configuration documents are read through this manager's references; the configuration
    // loader sits below content delivery, so it is handed a way to reach whichever manager is current.
    ConfigManager::documentRefs = [] {
        const AssetManager* assets = instance.get();
        if (!assets) return ConfigManager::DocumentRefs{};
        return ConfigManager::DocumentRefs{assets->PlayerConfigsRef, assets->PlayerListRef,
                                           assets->TeamListRef,      assets->DemoRostersRef,
                                           assets->DuoRef,           assets->TrioRef};
    };
    if (!downloaderPopup) makeDownloaderPopup();
}

void AssetManager::OnDestroy() {
    // A newer manager that has already taken the place is left alone.
    if (instance.get() == this) instance = nullptr;
}

// Must end by setting either downloaderPopup or popupUnavailable_, because a download that needs
// the popup waits for one of the two.
void AssetManager::makeDownloaderPopup() {
    ContentCatalogue* content = services().content;
    if (!content) {
        popupUnavailable_ = true;
        return;
    }
    auto load = content->load<PrefabAsset>(kDownloaderPopupKey);
    // The action carries its own copy of the load handle, which keeps it at hand to be released
    // once the popup has been made. The manager may be gone by then, so it is held by a Ref.
    load.operation().then([self = Ref<AssetManager>(this), load](const auto& op) mutable {
        if (!self) return;
        GameObject* object = op.succeeded() ? Instantiate(op.value()->prefab, &self->gameObject()) : nullptr;
        AssetDownloaderProgressPopup* popup =
            object ? object->GetComponent<AssetDownloaderProgressPopup>() : nullptr;
        if (!popup) {
            Log::error(std::string("content delivery has no download popup: ") +
                       (op.succeeded() ? "the template lacks one" : op.error().describe()));
            self->popupUnavailable_ = true;
        } else {
            object->setName(kDownloaderPopupKey);
            // Hidden before it is stored, so a waiting download finds a closed popup and opens it
            // with its own question.
            object->SetActive(false);
            self->downloaderPopup = popup;
        }
        load.release(); // the popup object lives on; the template is not needed again
    });
}

TargetTracker& AssetManager::tracker() {
    // A tracker given in the settings takes precedence and is not owned here. Otherwise a simple
    // one is made on first use and kept for the manager's life.
    if (TargetTracker* t = settings().tracker) return *t;
    if (!ownTracker_) ownTracker_ = std::make_unique<SimpleTargetTracker>();
    return *ownTracker_;
}

// ---- catalogue ----

void AssetManager::init(Action onComplete) {
    ContentCatalogue* content = services().content;
    // Startup is not held up by a missing catalogue: the callback runs here too, as it does below
    // when the start fails or the manager is gone.
    if (!content) {
        Log::error("no content catalogue to initialise");
        call(onComplete);
        return;
    }
    content->initialize().then(
        [self = Ref<AssetManager>(this), onComplete](const Operation<ResourceLocator>& op) {
            if (op.succeeded())
                Log::info("content catalogue ready: " + op.value().locatorId);
            else
                Log::error("content catalogue failed to start: " + op.error().describe());
            if (!self) return call(onComplete);
            if (op.succeeded()) self->resourceLocator = op.value();
            // Runs after a failed start as well; the callback is handed on and called when the
            // check ends.
            self->startCheckForCatalogUpdates(onComplete);
        });
}

void AssetManager::startCheckForCatalogUpdates(Action onCompleted) {
    // A check still running is stopped before it reaches its own callback, so just the newest
    // caller is told.
    stopCheckCatalogUpdates();
    checkCatalogCoroutine = StartRoutine(checkForCatalogUpdates(std::move(onCompleted)));
}

void AssetManager::stopCheckCatalogUpdates() {
    if (checkCatalogCoroutine) StopRoutine(checkCatalogCoroutine);
    checkCatalogCoroutine = {};
}

Routine AssetManager::checkForCatalogUpdates(Action onCompleted) {
    ContentCatalogue* content = services().content;
    if (Utils::IsOffline() || !content) {
        call(onCompleted);
        co_return;
    }
    auto check = content->checkForCatalogUpdates();
    co_await check.operation();
    std::vector<std::string> catalogs;
    // A failed check leaves the list empty and is treated as having no updates.
    if (check.succeeded()) catalogs = check.value();
    if (!catalogs.empty()) {
        auto update = content->updateCatalogs(catalogs);
        co_await update.operation();
        // The locator follows the catalogue, so that "all assets" means the updated ones.
        if (update.succeeded() && !update.value().empty()) resourceLocator = update.value().front();
        update.release();
    }
    if (check.isValid()) check.release();
    call(onCompleted);
}

// ---- check and download ----

void AssetManager::startCheckAndDownloadAsset(std::string key, Action finishCallback) {
    startCheckAndDownloadAssets({std::move(key)}, std::move(finishCallback));
}

void AssetManager::startCheckAndDownloadAllAssets(Action finishCallback) {
    // Before the catalogue has been read there is no locator, so the list is empty and the
    // callback runs at once.
    startCheckAndDownloadAssets(resourceLocator ? resourceLocator->keys : std::vector<std::string>{},
                                std::move(finishCallback));
}

void AssetManager::startCheckAndDownloadAssets(std::vector<std::string> keys, Action finishCallback) {
    // An earlier run is stopped even if the new one turns out to have nothing to do. Its callback
    // is then not run, so callers should not start two downloads side by side and expect both to
    // report.
    if (downloadAssetCoroutine) StopRoutine(downloadAssetCoroutine);
    downloadAssetCoroutine = {};
    if (keys.empty() || Utils::IsOffline()) {
        call(finishCallback);
        return;
    }
    downloadAssetCoroutine = StartRoutine(checkAndDownloadAssets(std::move(keys), std::move(finishCallback)));
}

// Goes through measuring, asking and downloading, with the callback run when there is nothing to
// fetch, when the user declines and when the download succeeds. After a failed download the
// callback is handed to the retry instead, so the caller keeps waiting until a later run ends.
Routine AssetManager::checkAndDownloadAssets(std::vector<std::string> keys, Action finishCallback) {
    ContentCatalogue* content = services().content;
    if (keys.empty() || Utils::IsOffline() || !content) {
        call(finishCallback);
        co_return;
    }
    auto sizeRequest = content->getDownloadSize(keys);
    co_await sizeRequest.operation();
    // A size that cannot be measured counts as nothing to fetch: the caller goes on.
    const long size = sizeRequest.succeeded() ? static_cast<long>(sizeRequest.value()) : 0;
    if (size <= 0) {
        // An error left up by an earlier attempt would otherwise stay, offering a retry of nothing.
        if (AssetDownloaderProgressPopup* popup = DownloaderPopup(); popup && popup->isShowing())
            popup->Hide();
        sizeRequest.release();
        co_await nextFrame();
        call(finishCallback);
        co_return;
    }

    const bool assumeYes = settings().assumeYes;
    // The popup is made from its template when the manager wakes; it may still be on its way.
    if (!downloaderPopup && !popupUnavailable_)
        co_await until([this] { return downloaderPopup.alive() || popupUnavailable_; });
    // The popup's actions hold the answer by shared pointer, so a press that comes after this
    // routine was stopped still writes to valid memory.
    auto answer = std::make_shared<Answer>();
    if (AssetDownloaderProgressPopup* popup = DownloaderPopup()) {
        // Shown even when assumeYes is set; the question then gives way to the progress as soon as
        // the download reports its status.
        popup->Show(
            size, [answer] { answer->confirmed = true; }, [answer] { answer->cancelled = true; });
    } else if (!assumeYes) {
        Log::error("cannot ask to download " + AssetDownloaderProgressPopup::megabytes(size) +
                   " MB without the download popup; going on without the content");
        // Counted as a refusal, so the loop below takes its usual way out: it releases the request
        // and runs the callback.
        answer->cancelled = true;
    }
    if (assumeYes) {
        Log::info("download of " + AssetDownloaderProgressPopup::megabytes(size) + " MB confirmed by --yes");
        answer->confirmed = true;
    } else if (!answer->cancelled) {
        // Said in the log too, so that someone watching an unattended run knows what it waits for.
        Log::info("asking to download " + AssetDownloaderProgressPopup::megabytes(size) + " MB");
    }
    // The buttons merely set flags, which are looked at once a frame. confirmed is tested first,
    // so it wins if both were pressed before the routine resumed.
    while (!answer->confirmed) {
        if (answer->cancelled) {
            sizeRequest.release();
            // Declining is no error: the caller goes on without the content.
            call(finishCallback);
            co_return;
        }
        co_await nextFrame();
    }

    auto download = content->downloadDependencies(keys);
    // The progress is polled once a frame, and the popup is looked up again each time because it
    // may have gone in between.
    while (!download.isDone()) {
        if (AssetDownloaderProgressPopup* popup = DownloaderPopup())
            popup->updateFromDownloadStatus(download.status());
        co_await nextFrame();
    }
    if (download.succeeded()) {
        if (AssetDownloaderProgressPopup* popup = DownloaderPopup()) popup->Hide();
        // Both requests are released before the callback, which may start another download and so
        // stop this routine.
        sizeRequest.release();
        download.release();
        co_await nextFrame();
        call(finishCallback);
        co_return;
    }
    // Copies the keys and the callback, because this routine has ended by the time the user
    // presses the button. The retry is a full new run: it measures the size again and asks again.
    auto retry = [self = Ref<AssetManager>(this), keys, finishCallback] {
        if (self) self->startCheckAndDownloadAssets(keys, finishCallback);
    };
    if (AssetDownloaderProgressPopup* popup = DownloaderPopup()) {
        // The null cancel action hides the cancel button, so retrying is the one choice offered.
        popup->Error(size, retry, nullptr);
    } else {
        Log::error("the download failed and there is no popup to offer a retry: " + download.error().describe());
    }
    download.release();
    sizeRequest.release();
}

void AssetManager::startCheckAssetsSize(std::vector<std::string> keys,
                                        std::function<void(long)> finishCallback) {
    ContentCatalogue* content = services().content;
    // Reports 0 at once, as a failed measurement does further down. The receiver therefore cannot
    // tell nothing to download from a size that is unknown.
    if (keys.empty() || Utils::IsOffline() || !content) {
        if (finishCallback) finishCallback(0);
        return;
    }
    auto request = content->getDownloadSize(std::move(keys));
    // The action holds a copy of the request, which stays available after this method returns and
    // is released once the size has been passed on.
    request.operation().then([request, finishCallback](const Operation<std::uint64_t>& op) mutable {
        if (finishCallback) finishCallback(op.succeeded() ? static_cast<long>(op.value()) : 0);
        request.release();
    });
}

// ---- tracker ----

Routine AssetManager::InitTracker(Action finishCallback) {
    TargetTracker& t = tracker();
    // Initialisation is started once at most: a tracker that is already running goes straight to
    // the callback.
    if (!t.isInitialized()) t.initialize();
    while (!t.isInitialized() && !t.failure()) co_await endOfFrame();
    // A tracker that cannot load its datasets never starts; the caller goes on without recognition
    // rather than wait for good.
    if (const auto failed = t.failure()) Log::error("tracker: " + failed->describe());
    call(finishCallback);
}

void AssetManager::StartExtractTrackerDatasets(Action finishCallback) {
    StartRoutine(extractTrackerDatasets(std::move(finishCallback)));
}

// Copies the packaged datasets into the data folder, skipping those already there. A file that
// fails is logged and passed over, and the callback runs in the end whether or not all were
// copied.
Routine AssetManager::extractTrackerDatasets(Action finishCallback) {
    const AssetSettings& where = settings();
    if (!where.persistentDir) {
        Log::warning("tracker datasets: this run has no data folder to copy them into");
        call(finishCallback);
        co_return;
    }
    const std::filesystem::path destinationFolder = *where.persistentDir / kTrackerDatasetFolder;
    const std::filesystem::path packagedFolder = where.packagedDir / kTrackerDatasetFolder;
    for (const char* name : kTrackerDatasets) {
        const std::filesystem::path destination = destinationFolder / name;
        std::error_code ec;
        // The test is for the name alone: a packaged file with new content does not replace an
        // older copy. The error code form keeps a file system error from throwing.
        if (std::filesystem::exists(destination, ec)) continue;
        // A failure here is not looked at, since it shows up below when the file cannot be
        // written.
        std::filesystem::create_directories(destinationFolder, ec);
        const auto data = readFile(packagedFolder / name);
        // A present file is never copied again, so an empty or partial one would stay for good.
        if (!data || data->empty()) {
            Log::error(std::string("tracker datasets: cannot read the packaged ") + name +
                       "; it is not copied");
            continue;
        }
        std::filesystem::path temporary = destination;
        // Written under a temporary name in the same folder, so that "a.dat" first exists as
        // "a.dat.part". The final name appears just when the content is complete; a leftover from
        // an interrupted run is truncated by the next one.
        temporary += ".part";
        bool written = false;
        {
            // The inner block closes the file before it is renamed or removed.
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(data->data(), static_cast<std::streamsize>(data->size()));
            // The stream keeps its error state, so this one test also covers a failed open or
            // write.
            written = static_cast<bool>(out.flush());
        }
        if (written) std::filesystem::rename(temporary, destination, ec);
        // After a complete write, ec holds the outcome of the rename, because rename clears it on
        // success.
        if (!written || ec) {
            std::filesystem::remove(temporary, ec);
            Log::error(std::string("tracker datasets: cannot write ") + destination.string());
            continue;
        }
        // Lets a frame pass after each copied file, so that several large copies do not all fall
        // into one frame.
        co_await endOfFrame();
    }
    call(finishCallback);
}

} // namespace tromo
