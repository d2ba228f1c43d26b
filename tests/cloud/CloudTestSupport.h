/*
 * Gives cloud tests a full app whose cloud database lives in memory, plus scope objects for what
 * the app reads from outside: its content folder and its build settings. A test declares those
 * scope objects first, then builds the app, fills the database through the raw pointer and
 * launches up to the login scene. Since locals are destroyed in reverse order, the folder and the
 * settings then outlast the app that uses them.
 */
#pragma once

#include "app/BuildSettings.h"
#include "cloud/FirebaseAnalytics.h"
#include "data/PlayerPrefConstants.h"
#include "platform/clouddb/FakeCloudDatabase.h"
#include "platform/store/Preferences.h"
#include "tests/support/TestApp.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace tromo::testing {

inline std::filesystem::path makeCloudTempDir(const char* name) {
    // mkdtemp overwrites the six X's in place, so the text has to be a writable string; afterwards
    // it holds the name of the folder that was created.
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

// The project's content pack with another installed-build record: every item is linked, not copied,
// except text/BuildConfig.json, which holds `buildConfig`.
struct ContentWithBuild {
    std::filesystem::path dir = makeCloudTempDir("tromo-content");
    explicit ContentWithBuild(const std::string& buildConfig) {
        const std::filesystem::path source = TROMO_CONTENT_DIR;
        for (const auto& entry : std::filesystem::directory_iterator(source)) {
            if (entry.path().filename() != "text") {
                std::filesystem::create_directory_symlink(entry.path(), dir / entry.path().filename());
                continue;
            }
            // This folder is a real one with its files linked one by one. Were it linked whole,
            // the write below would land in the project's own BuildConfig.json.
            std::filesystem::create_directory(dir / "text");
            for (const auto& file : std::filesystem::directory_iterator(entry.path())) {
                if (file.path().filename() != "BuildConfig.json")
                    std::filesystem::create_symlink(file.path(), dir / "text" / file.path().filename());
            }
        }
        std::ofstream(dir / "text" / "BuildConfig.json") << buildConfig;
    }
    // remove_all deletes symbolic links without following them, so the project's content stays
    // intact.
    ~ContentWithBuild() { std::filesystem::remove_all(dir); }
};

// The number becomes text and its last digit ends the version: 57 gives version "1.4.7" and
// buildNumber "57".
inline std::string buildRecord(int buildNumber) {
    return R"({"version": "1.4.)" + std::to_string(buildNumber % 10) + R"(", "buildNumber": ")" +
           std::to_string(buildNumber) + R"("})";
}

// Puts the build settings back as they were when the test is over.
struct ScopedBuildSettings {
    // The copy is taken when the object is made, so declare it before installing changed settings.
    BuildSettings saved = BuildSettings::current();
    ~ScopedBuildSettings() { BuildSettings::install(saved); }
};

// The app past start-up on "Login", its cloud database an in-memory fake filled before the launch.
struct FakeCloudApp {
    std::unique_ptr<TestApp> app;
    platform::FakeCloudDatabase* database = nullptr;
    platform::Subscription installed;

    explicit FakeCloudApp(TestApp::Options options = {}) {
        // The launch is held back so that the fake database and the preference below are in place
        // before start-up looks for them.
        options.launch = false;
        app = std::make_unique<TestApp>(options);
        installed = platform::CloudApp::installDefault(platform::FakeCloudDatabase::makeApp(database));
        app->preferences().setInt(PlayerPrefConstants::IS_FRESH_INSTALL, 1);
    }
    ~FakeCloudApp() {
        installed.reset();
        app.reset();
    }
    void launch() {
        app->host().launch();
        EXPECT_TRUE(app->runUntilScene("Login"));
        app->step(2);
    }
    FirebaseAnalytics& firebase() const { return *FirebaseAnalytics::instance; }
};

} // namespace tromo::testing
