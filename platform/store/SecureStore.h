#pragma once

#include <string>
#include <string_view>

namespace tromo::platform {

// Secret text values (the session tokens) under text keys. Implementations keep them sealed at rest;
// values never reach logs.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    virtual std::string get(std::string_view key) const = 0;
    virtual void set(std::string_view key, std::string_view value) = 0;
    virtual void remove(std::string_view key) = 0;
};

} // namespace tromo::platform
