#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tromo::platform {
struct CloudDocument;
}

namespace tromo {

// One published version: a document of the collection "versions".
struct VersionInfo {
    struct DEVICE {
        static constexpr std::string_view ALL = "ALL";
        static constexpr std::string_view ANDROID = "ANDROID";
        static constexpr std::string_view IOS = "IOS";
        // The platform this build counts as when it picks its versions. NOTE: Every build of this app,
        // the desktop one included, takes the Android records, the ones its store link leads to.
        static constexpr std::string_view CURRENT = ANDROID;
    };

    std::string Id;
    std::string number;
    std::string version;
    std::vector<std::string> notes;
    bool force = true;
    std::string device = std::string(DEVICE::ALL);

    // `number` as a decimal integer; none when it is not one.
    std::optional<int> buildNumber() const;

    // A record with the defaults, filled from the document's "number", "version", "notes", "force" and
    // "device". Fields of the wrong kind keep their defaults and are logged.
    static VersionInfo fromDocument(const platform::CloudDocument& document);

    // Whether this record is for this build's platform: `device` is exactly "ALL", or it and `CURRENT`
    // match by Utils::isStringContains.
    bool isForThisPlatform() const;
};

// A decimal integer written as text, as the build records hold them: optional spaces around an
// optional sign and digits, within the range of int. None otherwise.
std::optional<int> parseBuildNumber(std::string_view text);

} // namespace tromo
