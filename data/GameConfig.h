#pragma once

namespace tromo {

// Fixed values of the AR view. One shared instance: ConfigManager::gameConfigs().
class GameConfig {
public:
    // The distance within which two tracked tiles count as touching.
    float CONTACT_DISTANCE() const { return contactDistance_; }

private:
    float contactDistance_ = 2.0f;
};

} // namespace tromo
