#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tromo {

// Settings fixed per build: where the app's services and the maker's pages live. The defaults point
// at the local service stand-in; a settings file (--settings FILE) selects other values.
struct BuildSettings {
    std::string rosterApiBaseAddress = "http://127.0.0.1:8640/";
    std::string makerWebsite = "https://tesselon.example/";
    std::string companionWebsite = "https://stadium.tesselon.example/";
    std::string supportEmail = "support@tesselon.example";
    // Where remote content bundles and the catalogue are fetched from.
    std::string contentHost = "http://127.0.0.1:8640/content/";
    // The user pool: its endpoint (the hosted service, or the stand-in), region, pool and app client.
    std::string userPoolEndpoint = "http://127.0.0.1:8640/userpool/";
    std::string userPoolRegion = "us-east-1";
    std::string userPoolId = "us-east-1_TromoDev";
    std::string userPoolClientId = "tromo-dev-client";
    // The cloud document database: its project and the base address of its REST interface.
    std::string cloudDbProjectId = "tromo-dev";
    std::string cloudDbEndpoint = "http://127.0.0.1:8640/docdb/";
    // The push service: the app's application id there (a UUID) and the base address of its REST interface.
    std::string pushAppId = "3f2c9a47-5b1e-4d8a-9c61-7e0b2d4f8a13";
    std::string pushEndpoint = "http://127.0.0.1:8640/push/";
    // The app's page in the app store, which the update offer opens.
    std::string appStoreLink = "https://apps.tesselon.example/details?id=com.tesselon.hvl";

    // Reads a JSON settings file; members it does not name keep their defaults. None (logged) when the
    // file cannot be read or is not a JSON object.
    static std::optional<BuildSettings> load(const std::filesystem::path& file);

    static const BuildSettings& current();
    static void install(BuildSettings settings);
};

} // namespace tromo
