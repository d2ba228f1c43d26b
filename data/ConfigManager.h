#pragma once

#include <functional>

namespace tromo {

// The configuration documents of the content catalogue and their lookups.
class ConfigManager {
public:
    // Loads the six configuration documents; calls back once, after all of them, in every outcome.
    static void LoadLocalConfigAsync(std::function<void()> callback);
};

} // namespace tromo
