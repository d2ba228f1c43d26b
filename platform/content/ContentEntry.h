#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tromo::platform {

// One addressable item of the content catalogue.
struct ContentEntry {
    std::string key;
    std::string kind; // "scene", "prefab", "text", "video", ...
    std::string path; // relative to the content folder
    std::vector<std::string> labels;

    bool hasLabel(std::string_view label) const {
        for (auto& l : labels) {
            if (l == label) return true;
        }
        return false;
    }
};

} // namespace tromo::platform
