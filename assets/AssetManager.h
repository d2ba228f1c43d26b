#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "assets/AssetDownloaderProgressPopup.h"
#include "assets/TargetTracker.h"
#include "platform/content/ContentCatalogue.h"
#include "platform/engine/AssetReference.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo {

// What a run of the app tells content delivery about the device; the app host installs it.
struct AssetSettings {
    // The app's read-only packaged files (the content folder).
    std::filesystem::path packagedDir;
    // The app's writable data folder; none when the run keeps nothing.
    std::optional<std::filesystem::path> persistentDir;
    // Answer every download question with yes, as `tromo-hvl --yes` asks.
    bool assumeYes = false;
    // The image-target tracker; none: the manager's own SimpleTargetTracker.
    TargetTracker* tracker = nullptr;
    // The camera's intrinsics when the run knows them (a synthetic scene's); none: the default for each
    // frame's size (platform::CameraIntrinsics::defaultFor), which the tracker assumes too.
    std::optional<platform::CameraIntrinsics> cameraIntrinsics;
};

// Content delivery: starts the content catalogue and checks it for updates, measures and (with the
// user's consent, through its download popup) fetches content before it is needed, prepares the
// image-target tracker, and hosts the routines that must outlive a scene (popup creation).
class AssetManager : public platform::Component {
    TROMO_COMPONENT(AssetManager)
public:
    using Action = std::function<void()>;

    // Configuration documents and the other text assets that later screens load through these.
    platform::AssetReference PlayerConfigsRef;
    platform::AssetReference PlayerListRef;
    platform::AssetReference TeamListRef;
    platform::AssetReference DemoRostersRef;
    platform::AssetReference DuoRef;
    platform::AssetReference TrioRef;
    platform::AssetReference MasterTilesRef;
    platform::AssetReference SlugSKURef;
    platform::AssetReference TipOfTheDayRef;
    // The effect a player figure spawns at the legendary level (an object template).
    nlohmann::json legendaryVFXPrefab;
    // Set with the object, or made from the "AssetDownloaderProgressPopup" template when it wakes.
    platform::Ref<AssetDownloaderProgressPopup> downloaderPopup;
    std::optional<platform::ResourceLocator> resourceLocator;
    platform::RoutineHandle checkCatalogCoroutine;
    platform::RoutineHandle downloadAssetCoroutine;

    static platform::Ref<AssetManager> instance;

    static constexpr std::array<const char*, 4> kTrackerDatasets = {"TromoHVL.dat", "TromoHVL.xml",
                                                                    "Targets_S3.dat", "Targets_S3.xml"};
    // The folder of the tracker's datasets, the same in the packaged files and in the data folder.
    static constexpr const char* kTrackerDatasetFolder = "TrackerDatasets";
    static constexpr const char* kDownloaderPopupKey = "AssetDownloaderProgressPopup";

    static void install(AssetSettings settings);
    static const AssetSettings& settings();

    AssetDownloaderProgressPopup* DownloaderPopup() const { return downloaderPopup.get(); }

    // Initialises the catalogue, keeps its locator, then checks for catalogue updates; `onComplete`
    // runs once that check has ended, whatever its outcome.
    void init(Action onComplete);
    void startCheckForCatalogUpdates(Action onCompleted);
    // Stops a running check; its completion action is then never called.
    void stopCheckCatalogUpdates();
    platform::Routine checkForCatalogUpdates(Action onCompleted);

    void startCheckAndDownloadAsset(std::string key, Action finishCallback);
    void startCheckAndDownloadAllAssets(Action finishCallback);
    // Stops a running check-and-download (its callback is then lost) and starts one for the keys or
    // labels; with none, or offline, calls back at once.
    void startCheckAndDownloadAssets(std::vector<std::string> keys, Action finishCallback);
    platform::Routine checkAndDownloadAssets(std::vector<std::string> keys, Action finishCallback);
    // The bytes still to download for the keys or labels, without asking anything; 0 offline.
    void startCheckAssetsSize(std::vector<std::string> keys, std::function<void(long)> finishCallback);

    // Starts the tracker's initialisation if needed and calls back, checking at the end of each frame,
    // once it reports itself ready or failed (logged). The caller hosts the routine.
    platform::Routine InitTracker(Action finishCallback);
    void StartExtractTrackerDatasets(Action finishCallback);
    // Copies each packaged tracker dataset that the data folder lacks; a present file is never copied
    // again, and a copy lands whole or not at all.
    platform::Routine extractTrackerDatasets(Action finishCallback);

    TargetTracker& tracker();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void makeDownloaderPopup();

    std::unique_ptr<SimpleTargetTracker> ownTracker_;
    bool popupUnavailable_ = false;
};

} // namespace tromo
