#pragma once

#include <string>
#include <string_view>

namespace tromo::platform {

// Text, integer and float values under text keys that survive restarts. A read of a missing key, or of
// a key that holds a value of another kind, gives the fallback.
class Preferences {
public:
    virtual ~Preferences() = default;

    virtual int getInt(std::string_view key, int fallback = 0) const = 0;
    virtual float getFloat(std::string_view key, float fallback = 0.0f) const = 0;
    virtual std::string getString(std::string_view key, std::string_view fallback = {}) const = 0;
    virtual bool hasKey(std::string_view key) const = 0;

    virtual void setInt(std::string_view key, int value) = 0;
    virtual void setFloat(std::string_view key, float value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
    virtual void deleteKey(std::string_view key) = 0;
};

} // namespace tromo::platform
