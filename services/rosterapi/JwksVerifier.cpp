/*
 * Checks the signature of a three-part token against a set of public RSA keys and hands back its
 * claims. verifyRs256 splits the token at its dots, decodes the parts with fromBase64Url, picks a
 * key by the header's kid, builds it with rsaKey and lets OpenSSL verify. The claims are parsed
 * early but returned only after the signature holds. Each failure leaves a reason in why; on
 * success why is not written.
 */
#include "services/rosterapi/JwksVerifier.h"

#include <memory>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <vector>

namespace tromo::devstack {
namespace {

// Gathers six bits per character and emits a byte once eight are there; leftover bits are dropped.
// "QUI" gives 16, 20 and 8: after two characters 1044 >> 4 is 65 ('A'), and after the third the
// low byte of 66824 >> 2 is 66 ('B'). Padding '=' and other characters outside the alphabet give
// nullopt, empty text an empty string.
std::optional<std::string> fromBase64Url(std::string_view text) {
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '-')
            v = 62;
        else if (c == '_')
            v = 63;
        else
            return std::nullopt;
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

struct FreeKey {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, FreeKey>;

// Builds a public key from the big-endian modulus and exponent, or gives an empty pointer if a
// step fails. The checks are chained, so one set of frees below serves each outcome; OpenSSL's
// free functions accept null.
KeyPtr rsaKey(const std::string& n, const std::string& e) {
    BIGNUM* bn =
        BN_bin2bn(reinterpret_cast<const unsigned char*>(n.data()), static_cast<int>(n.size()), nullptr);
    BIGNUM* be =
        BN_bin2bn(reinterpret_cast<const unsigned char*>(e.data()), static_cast<int>(e.size()), nullptr);
    OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
    OSSL_PARAM* params = nullptr;
    EVP_PKEY* key = nullptr;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    if (bn && be && build && ctx && OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_N, bn) == 1 &&
        OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_E, be) == 1 &&
        (params = OSSL_PARAM_BLD_to_param(build)) != nullptr && EVP_PKEY_fromdata_init(ctx) == 1)
        EVP_PKEY_fromdata(ctx, &key, EVP_PKEY_PUBLIC_KEY, params);
    // The builder only refers to bn and be until OSSL_PARAM_BLD_to_param copies them, so they are
    // freed after it.
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(build);
    EVP_PKEY_CTX_free(ctx);
    BN_free(bn);
    BN_free(be);
    return KeyPtr(key);
}

} // namespace

std::optional<nlohmann::json> verifyRs256(std::string_view token, const nlohmann::json& jwks,
                                          std::string& why) {
    const auto first = token.find('.');
    // A missing first dot is carried into second, so the one test below covers no dot, one dot and
    // more than two.
    const auto second = first == std::string_view::npos ? first : token.find('.', first + 1);
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
        why = "not a compact token";
        return std::nullopt;
    }
    const auto headerText = fromBase64Url(token.substr(0, first));
    const auto claimsText = fromBase64Url(token.substr(first + 1, second - first - 1));
    const auto signature = fromBase64Url(token.substr(second + 1));
    if (!headerText || !claimsText || !signature) {
        why = "broken encoding";
        return std::nullopt;
    }
    const auto header = nlohmann::json::parse(*headerText, nullptr, false);
    const auto claims = nlohmann::json::parse(*claimsText, nullptr, false);
    // Members are compared as JSON values: one of another kind ({"alg": 1}) is not equal, and no throw.
    if (!header.is_object() || !claims.is_object() || header.value("alg", nlohmann::json()) != "RS256" ||
        !header.value("kid", nlohmann::json()).is_string()) {
        why = "not an RS256 token with a key id";
        return std::nullopt;
    }
    const std::string kid = header["kid"].get<std::string>();
    if (!jwks.is_object() || !jwks.contains("keys") || !jwks["keys"].is_array()) {
        why = "no keys";
        return std::nullopt;
    }
    for (const auto& k : jwks["keys"]) {
        if (!k.is_object() || k.value("kid", nlohmann::json()) != kid ||
            k.value("kty", nlohmann::json()) != "RSA" || !k.value("n", nlohmann::json()).is_string() ||
            !k.value("e", nlohmann::json()).is_string())
            continue;
        const auto n = fromBase64Url(k["n"].get_ref<const std::string&>());
        const auto e = fromBase64Url(k["e"].get_ref<const std::string&>());
        // An unusable key is passed over, so a later entry with the same kid can still match.
        if (!n || !e || n->empty() || e->empty())
            continue;
        KeyPtr key = rsaKey(*n, *e);
        if (!key)
            continue;
        EVP_MD_CTX* md = EVP_MD_CTX_new();
        // The signature covers the encoded header and claims with the dot between them, not the
        // decoded text.
        const std::string_view input = token.substr(0, second);
        const bool ok =
            md && EVP_DigestVerifyInit(md, nullptr, EVP_sha256(), nullptr, key.get()) == 1 &&
            EVP_DigestVerify(md, reinterpret_cast<const unsigned char*>(signature->data()), signature->size(),
                             reinterpret_cast<const unsigned char*>(input.data()), input.size()) == 1;
        EVP_MD_CTX_free(md);
        if (ok)
            return claims;
        // The first usable key with this kid decides; later entries are not tried.
        why = "bad signature";
        return std::nullopt;
    }
    why = "unknown key";
    return std::nullopt;
}

} // namespace tromo::devstack
