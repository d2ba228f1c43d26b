#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

struct evp_pkey_st;

namespace tromo::devstack {

// Signs and checks the user pool's JSON web tokens with one RSA key (RS256), and publishes the key as a
// JWKS document so that other services can check the tokens too. The key lives in a PEM file readable
// only by its owner, made on first use; without a file it lives in memory for the run.
class TokenSigner {
public:
    explicit TokenSigner(const std::filesystem::path& keyFile);
    ~TokenSigner();
    TokenSigner(const TokenSigner&) = delete;
    TokenSigner& operator=(const TokenSigner&) = delete;

    bool ok() const { return key_ != nullptr; }
    const std::string& keyId() const { return keyId_; }

    // The compact form: base64url(header).base64url(claims).base64url(signature).
    std::string sign(const nlohmann::json& claims) const;
    // The claims of a token that this key signed, with the header's alg RS256 and this key's id; none for
    // anything else. Expiry and the claims' meaning are the caller's to check.
    std::optional<nlohmann::json> verify(std::string_view token) const;
    // {"keys": [{"kty": "RSA", "alg": "RS256", "use": "sig", "kid": ..., "n": ..., "e": ...}]}
    nlohmann::json jwks() const;

    static std::string base64Url(std::string_view bytes);
    // None for text outside the URL-safe alphabet.
    static std::optional<std::string> fromBase64Url(std::string_view text);

private:
    struct FreeKey {
        void operator()(evp_pkey_st* key) const;
    };
    std::unique_ptr<evp_pkey_st, FreeKey> key_;
    std::string keyId_;
};

} // namespace tromo::devstack
