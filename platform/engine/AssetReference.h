#pragma once

#include <string>

namespace tromo::platform {

// A content catalogue key stored in scene data, such as the intro clip of the intro scene.
struct AssetReference {
    std::string key;
    bool isSet() const { return !key.empty(); }
};

} // namespace tromo::platform
