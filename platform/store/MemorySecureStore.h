#pragma once

#include <map>
#include <string>

#include "platform/store/SecureStore.h"

namespace tromo::platform {

// Secrets kept in memory only: the test double, and runs that were given no data directory.
class MemorySecureStore final : public SecureStore {
public:
    std::string get(std::string_view key) const override {
        auto it = values_.find(key);
        return it == values_.end() ? std::string() : it->second;
    }
    void set(std::string_view key, std::string_view value) override { values_[std::string(key)] = value; }
    void remove(std::string_view key) override {
        if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
    }

private:
    std::map<std::string, std::string, std::less<>> values_;
};

} // namespace tromo::platform
