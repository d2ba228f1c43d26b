#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tromo::platform {

// The bundle that every entry without one belongs to: the files shipped in the content folder.
inline constexpr std::string_view kBuiltInBundle = "builtin";

// One addressable item of the content catalogue.
struct ContentEntry {
    std::string key;
    std::string kind; // "scene", "prefab", "text", "video", ...
    // Built-in: relative to the content folder. Remote: the file's path inside its bundle archive.
    std::string path;
    std::vector<std::string> labels;
    std::string bundle = std::string(kBuiltInBundle);

    bool hasLabel(std::string_view label) const {
        for (auto& l : labels) {
            if (l == label) return true;
        }
        return false;
    }
};

enum class BundleLocation { BuiltIn, Remote };

// A group of entries delivered together. Built-in bundles are the content folder itself; a remote bundle
// is one archive (BundleArchive.h) on the content host, fetched into the cache before its entries load.
struct ContentBundle {
    std::string name;
    BundleLocation location = BundleLocation::BuiltIn;
    // Remote only: the archive's path on the content host, relative to the host's address; its size in
    // bytes and its SHA-256, which a download must match exactly.
    std::string file;
    std::uint64_t size = 0;
    std::string sha256;

    bool isRemote() const { return location == BundleLocation::Remote; }
};

} // namespace tromo::platform
