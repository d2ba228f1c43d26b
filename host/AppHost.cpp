#include "host/AppHost.h"

#include "app/BuildSettings.h"
#include "assets/AssetManager.h"
#include "data/Definitions.h"
#include "data/RandomHelper.h"
#include "platform/clouddb/CloudApp.h"
#include "platform/engine/Device.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/gif/GifEncoder.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/share/DesktopShareSheet.h"
#include "platform/share/ShareServices.h"
#include "platform/store/MemoryPreferences.h"
#include "platform/store/MemorySecureStore.h"
#include "platform/store/PrivateFiles.h"
#include "platform/store/SealedSecureStore.h"
#include "platform/store/SecretServiceKeyStore.h"
#include "platform/store/SqlitePreferences.h"
#include "platform/vision/ExactPoseTracker.h"
#include "platform/vision/ImageTargetTracker.h"
#include "platform/vision/SyntheticCameraSource.h"

#include <random>
#include <string>

namespace tromo {

using namespace platform;

void registerAppTypes();

AppHost::AppHost(AppOptions options, const DeviceFactory& makeDevice) : device_(makeDevice()) {
    registerTypes();
    const unsigned seed = options.randomSeed.value_or(std::random_device{}());
    RandomHelper::seed(seed);
    // Logged so that a run can be repeated with --seed.
    Log::info("random seed " + std::to_string(seed));
    if (options.dataDir) {
        // The user's data, for the user alone: the stores inside keep their own files owner-only too.
        if (const auto made = makePrivateFolder(*options.dataDir); !made.ok())
            Log::warning("data folder: " + made.error().describe());
        auto sqlite = std::make_unique<SqlitePreferences>(*options.dataDir / "prefs.db");
        if (sqlite->isOpen())
            preferences_ = std::move(sqlite);
        else
            Log::warning("preferences will not survive this run");
    }
    if (!preferences_) preferences_ = std::make_unique<MemoryPreferences>();
    // The session tokens: sealed in the data folder, or in memory for a run that keeps nothing.
    if (options.dataDir)
        secureStore_ = std::make_unique<SealedSecureStore>(
            *options.dataDir, options.keyKeeper == AppOptions::KeyKeeper::SecretService
                                  ? SecretServiceKeyStore::connect(*options.dataDir)
                                  : nullptr);
    else
        secureStore_ = std::make_unique<MemorySecureStore>();
    http_ = options.makeHttp ? options.makeHttp()
                             : std::make_unique<CurlHttpClient>(CurlHttpClient::Options{options.networkWaitMs});
    ContentCatalogue::Options catalogue;
    catalogue.contentRoot = options.contentDir;
    if (options.dataDir) catalogue.cacheDir = *options.dataDir / "ContentCache";
    catalogue.hostUrl = BuildSettings::current().contentHost;
    catalogue.http = http_.get();
    content_ = std::make_unique<ContentCatalogue>(std::move(catalogue));
    openCamera(options);
    services_ = std::make_unique<ScopedServices>(Services{
        preferences_.get(), secureStore_.get(), device_.get(), content_.get(), http_.get(), camera_.get()});
    // Screenshots and recorded GIFs go to the run's cache folder, or the system's when the run keeps none.
    std::filesystem::path cache = std::filesystem::temp_directory_path() / "tromo-hvl";
    if (options.dataDir) cache = *options.dataDir / "cache";
    std::error_code madeCache;
    std::filesystem::create_directories(cache, madeCache);
    shareSheet_ = std::make_unique<DesktopShareSheet>(*device_);
    shareServices_ = std::make_unique<ScopedShareServices>(ShareServices{shareSheet_.get(), nullptr, cache});
    // The encoder would otherwise write to the system's temporary folder, shared by every run.
    gifFolder_ = engine_.sceneLoaded.subscribe([cache](Scene&, LoadSceneMode) {
        if (GifEncoder* encoder = GifEncoder::instance.get(); encoder && encoder->saveFolder.empty())
            encoder->saveFolder = cache.string();
    });
    // The database reaches its server through services().http, looked up at each request.
    CloudOptions cloud;
    cloud.projectId = BuildSettings::current().cloudDbProjectId;
    cloud.endpoint = BuildSettings::current().cloudDbEndpoint;
    cloudApp_ = CloudApp::installDefault(CloudApp::create(std::move(cloud)));
}

AppHost::~AppHost() {
    // The scenes go before the services: a popup still open at exit lets go of the camera it scans with,
    // and the services are members declared after the engine, so they would die first.
    engine_.shutdown();
}

void AppHost::openCamera(const AppOptions& options) {
    AssetSettings assets{options.contentDir, options.dataDir, options.assumeYes, nullptr, std::nullopt};
    if (!options.camera) {
        AssetManager::install(std::move(assets));
        return;
    }
    // Frames of files come by the engine's own clock, so a headless run sees the same ones every time.
    const CameraOptions pacing{options.cameraPacing,
                               [this] { return static_cast<double>(engine_.clock().unscaledTime); }};
    constexpr std::string_view synthetic = "synthetic:";
    std::shared_ptr<const SyntheticScene> scene;
    if (options.camera->starts_with(synthetic)) {
        // Opened with its scene: the scene knows the camera's intrinsics and, for exact poses, the tiles.
        auto opened = openSyntheticCamera(options.camera->substr(synthetic.size()), pacing);
        if (opened.ok()) {
            camera_ = std::move(opened.value().source);
            scene = std::move(opened.value().scene);
        } else {
            Log::error("camera: " + opened.error().describe());
        }
    } else if (auto opened = openCameraSource(*options.camera, pacing); opened.ok()) {
        camera_ = std::move(opened).value();
    } else {
        Log::error("camera: " + opened.error().describe());
    }
    if (camera_) {
        if (scene) assets.cameraIntrinsics = scene->intrinsics();
        if (scene && options.tracker == AppOptions::Tracker::ExactPoses) {
            tracker_ = std::make_unique<ExactPoseTracker>(scene);
        } else {
            // The datasets as the AR view's loader leaves them: copied into the data folder, or read where
            // they are packaged by a run that keeps no data folder.
            const std::filesystem::path folder =
                options.dataDir.value_or(options.contentDir) / AssetManager::kTrackerDatasetFolder;
            std::vector<std::string> datasets;
            for (const char* name : AssetManager::kTrackerDatasets)
                if (std::string_view(name).ends_with(".xml"))
                    datasets.push_back((folder / std::filesystem::path(name).stem()).string());
            auto image = std::make_unique<ImageTargetTracker>(std::move(datasets));
            if (assets.cameraIntrinsics) image->setIntrinsics(*assets.cameraIntrinsics);
            tracker_ = std::move(image);
        }
        assets.tracker = tracker_.get();
    }
    AssetManager::install(std::move(assets));
}

void AppHost::setScreenCapture(ScreenCapture* screen) {
    shareServices().screen = screen;
}

void AppHost::setViewCapture(ViewCapture* view) {
    shareServices().view = view;
}

void AppHost::registerTypes() { registerAppTypes(); }

void AppHost::launch() {
    content_->initialize().then([this](const Operation<ResourceLocator>& op) {
        if (!op.succeeded()) {
            Log::error("the app cannot start without its content: " + op.error().describe());
            return;
        }
        Log::info("loadScene " + std::string(SCREENS::INITIAL_LOADING));
        content_->loadScene(std::string(SCREENS::INITIAL_LOADING), LoadSceneMode::Single);
    });
}

} // namespace tromo
