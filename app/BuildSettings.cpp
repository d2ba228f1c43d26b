/*
 * Reads service addresses and identifiers from a JSON file and holds the set the process uses.
 * load() only returns a value; nothing takes effect until install() stores it and passes the
 * roster address on to ENDPOINTS. Before that, current() gives the built-in defaults.
 */
#include "app/BuildSettings.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "data/Endpoints.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"

namespace tromo {
namespace {
// A local static is constructed on first use, so the settings can be read whatever the order of
// static initialization.
BuildSettings& installed() {
    static BuildSettings settings;
    return settings;
}
} // namespace

std::optional<BuildSettings> BuildSettings::load(const std::filesystem::path& file) {
    const auto text = platform::readFile(file);
    if (!text) {
        platform::Log::error("cannot read the settings file " + file.string());
        return std::nullopt;
    }
    // The false turns parse exceptions off: malformed text gives a discarded value, which the
    // is_object() test rejects along with arrays and plain values.
    const auto data = nlohmann::json::parse(*text, nullptr, false);
    if (!data.is_object()) {
        platform::Log::error("the settings file " + file.string() + " is not a JSON object");
        return std::nullopt;
    }
    BuildSettings settings;
    // A member of the wrong type costs a warning and keeps its default: with "pushAppId": 5 the
    // other members still load. Names not listed below are ignored without a message, so a new
    // setting needs its own read() line.
    auto read = [&](const char* name, std::string& target) {
        if (auto it = data.find(name); it != data.end()) {
            if (it->is_string())
                target = it->get<std::string>();
            else
                platform::Log::warning(std::string("settings: ") + name + " must be a text");
        }
    };
    read("rosterApiBaseAddress", settings.rosterApiBaseAddress);
    read("makerWebsite", settings.makerWebsite);
    read("companionWebsite", settings.companionWebsite);
    read("supportEmail", settings.supportEmail);
    read("contentHost", settings.contentHost);
    read("userPoolEndpoint", settings.userPoolEndpoint);
    read("userPoolRegion", settings.userPoolRegion);
    read("userPoolId", settings.userPoolId);
    read("userPoolClientId", settings.userPoolClientId);
    read("cloudDbProjectId", settings.cloudDbProjectId);
    read("cloudDbEndpoint", settings.cloudDbEndpoint);
    read("pushAppId", settings.pushAppId);
    read("pushEndpoint", settings.pushEndpoint);
    read("appStoreLink", settings.appStoreLink);
    return settings;
}

const BuildSettings& BuildSettings::current() { return installed(); }

void BuildSettings::install(BuildSettings settings) {
    installed() = std::move(settings);
    // Reads the stored copy because the parameter has just been moved from.
    ENDPOINTS::setBaseAddress(installed().rosterApiBaseAddress);
}

} // namespace tromo
