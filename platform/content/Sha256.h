#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tromo::platform {

// SHA-256 over data that arrives in pieces; the digest as 64 lower-case hexadecimal digits.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;

    void update(std::string_view bytes);
    // Ends the hash; the object can be reused afterwards for new data.
    std::string finish();

    static std::string of(std::string_view bytes);
    // None when the file cannot be read.
    static std::optional<std::string> ofFile(const std::filesystem::path& file);
    static bool isDigest(std::string_view text);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace tromo::platform
