#pragma once

#include "platform/engine/Log.h"
#include "platform/store/Preferences.h"

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace tromo::testing {

// An in-memory preferences store that keeps each key's kind, so that a read of another kind gives the
// fallback as the interface requires.
class FakePreferences : public platform::Preferences {
  public:
    int getInt(std::string_view key, int fallback) const override { return get<int>(key, fallback); }
    float getFloat(std::string_view key, float fallback) const override { return get<float>(key, fallback); }
    std::string getString(std::string_view key, std::string_view fallback) const override {
        return get<std::string>(key, std::string(fallback));
    }
    bool hasKey(std::string_view key) const override { return values_.contains(std::string(key)); }
    void setInt(std::string_view key, int value) override { values_[std::string(key)] = value; }
    void setFloat(std::string_view key, float value) override { values_[std::string(key)] = value; }
    void setString(std::string_view key, std::string_view value) override {
        values_[std::string(key)] = std::string(value);
    }
    void deleteKey(std::string_view key) override { values_.erase(std::string(key)); }

  private:
    template <typename T> T get(std::string_view key, T fallback) const {
        const auto it = values_.find(std::string(key));
        if (it == values_.end() || !std::holds_alternative<T>(it->second)) return fallback;
        return std::get<T>(it->second);
    }

    std::map<std::string, std::variant<int, float, std::string>, std::less<>> values_;
};

// Collects the log lines written while it lives.
class LogCapture {
  public:
    LogCapture()
        : previous_(platform::Log::setSink(
              [this](platform::LogLevel, std::string_view line) { lines.emplace_back(line); })) {}
    ~LogCapture() { platform::Log::setSink(std::move(previous_)); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines;

  private:
    platform::Log::Sink previous_;
};

} // namespace tromo::testing
