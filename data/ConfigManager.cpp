#include "data/ConfigManager.h"

namespace tromo {

void ConfigManager::LoadLocalConfigAsync(std::function<void()> callback) {
    // FIXME: the configuration documents and their records arrive with the configuration work.
    callback();
}

} // namespace tromo
