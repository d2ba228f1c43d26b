#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/BuildSettings.h"
#include "assets/AssetManager.h"
#include "data/PlayerPrefConstants.h"
#include "platform/store/Preferences.h"
#include "platform/ui/Text.h"
#include "tests/platform/content/TempContentPack.h"
#include "tests/support/TestApp.h"

namespace tromo::testing {

// Paths of the download popup's parts, as the app's template lays them out.
inline constexpr const char* kPopup = "AssetManager/AssetDownloaderProgressPopup";
inline constexpr const char* kPopupTitle = "AssetManager/AssetDownloaderProgressPopup/Panel/Title";
inline constexpr const char* kPopupMessage = "AssetManager/AssetDownloaderProgressPopup/Panel/Message";
inline constexpr const char* kPopupConfirm = "AssetManager/AssetDownloaderProgressPopup/Panel/ConfirmButton";
inline constexpr const char* kPopupCancel = "AssetManager/AssetDownloaderProgressPopup/Panel/CancelButton";
inline constexpr const char* kPopupPercentage =
    "AssetManager/AssetDownloaderProgressPopup/Panel/Progress/Percentage";

struct ScopedBuildSettings {
    BuildSettings saved = BuildSettings::current();
    ~ScopedBuildSettings() { BuildSettings::install(saved); }
};

// The project's content pack with two large remote bundles added under the label "bigset": "bigA"
// (key "BigA") of exactly 2 MiB and "bigB" (key "BigB") of exactly 2.5 MiB, archive headers included,
// so 4.5 MiB in all: figures whose halves show the rounding to the even neighbour. The intro clip moves
// to a remote bundle of the common content, "intro", so that a first launch has content to fetch (or
// to do without) before its intro.
struct BigContent {
    static constexpr std::size_t kBundleA = 2u << 20;
    static constexpr std::size_t kBundleB = (5u << 20) / 2;
    TempContentPack pack{true};
    std::size_t fileA = kBundleA, fileB = kBundleB;
    BigContent() {
        auto catalogue = nlohmann::ordered_json::parse(pack.read("catalog.json"));
        for (auto& entry : catalogue["entries"])
            if (entry["key"] == "Intro Video") entry["bundle"] = "intro";
        catalogue["bundles"].push_back({{"name", "intro"}, {"location", "remote"}});
        pack.write("catalog.json", catalogue.dump(2));
        pack.add("BigA", "big/a.bin", std::string(fileA, 'a'), {"bigset"}, "bigA");
        pack.add("BigB", "big/b.bin", std::string(fileB, 'b'), {"bigset"}, "bigB");
        pack.pack();
        // Take the archive headers off the files, so that the bundles come out at the sizes above.
        fileA -= std::filesystem::file_size(pack.dir / "bundles/bigA.bundle") - kBundleA;
        fileB -= std::filesystem::file_size(pack.dir / "bundles/bigB.bundle") - kBundleB;
        pack.write("big/a.bin", std::string(fileA, 'a'));
        pack.write("big/b.bin", std::string(fileB, 'b'));
        pack.pack();
        EXPECT_EQ(std::filesystem::file_size(pack.dir / "bundles/bigA.bundle"), kBundleA);
        EXPECT_EQ(std::filesystem::file_size(pack.dir / "bundles/bigB.bundle"), kBundleB);
    }
};

// The app past its first start-up on "Login", its download questions left to the test.
inline std::unique_ptr<TestApp> appOnLogin(TestApp::Options options) {
    options.launch = false;
    auto app = std::make_unique<TestApp>(options);
    app->preferences().setInt(PlayerPrefConstants::IS_FRESH_INSTALL, 1);
    app->host().launch();
    // The first launch asks about the common content; with nobody answering yes, the test taps.
    app->runUntil([&] { return app->activeSceneName() == "Login" || app->object(kPopupConfirm); }, 30);
    if (app->object(kPopupConfirm)) app->click(kPopupConfirm);
    EXPECT_TRUE(app->runUntilScene("Login", 30));
    return app;
}

inline AssetManager& assets() {
    return *AssetManager::instance;
}
inline AssetDownloaderProgressPopup& downloaderPopup() {
    return *AssetManager::instance->DownloaderPopup();
}

} // namespace tromo::testing
