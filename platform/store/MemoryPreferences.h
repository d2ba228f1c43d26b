#pragma once

#include "platform/store/Preferences.h"

#include <functional>
#include <map>
#include <string>
#include <variant>

namespace tromo::platform {

// Preferences that live as long as the object: the test double, and the store of runs that were given
// no data directory. Same rules as the SQLite store, including that a value keeps the kind it was set
// with.
class MemoryPreferences final : public Preferences {
public:
    int getInt(std::string_view key, int fallback = 0) const override;
    float getFloat(std::string_view key, float fallback = 0.0f) const override;
    std::string getString(std::string_view key, std::string_view fallback = {}) const override;
    bool hasKey(std::string_view key) const override;

    void setInt(std::string_view key, int value) override;
    void setFloat(std::string_view key, float value) override;
    void setString(std::string_view key, std::string_view value) override;
    void deleteKey(std::string_view key) override;

private:
    using Value = std::variant<int, float, std::string>;

    template <class T> const T* find(std::string_view key) const;
    void put(std::string_view key, Value value);

    std::map<std::string, Value, std::less<>> values_;
};

} // namespace tromo::platform
