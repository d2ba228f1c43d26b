#include "services/userpool/SrpVerifier.h"

#include <openssl/crypto.h>

namespace tromo::devstack {

using namespace platform::srp;

PasswordVerifier PasswordVerifier::make(std::string_view poolName, std::string_view userName,
                                        std::string_view password) {
    // NOTE: the reference clients read the salt as a number, so a salt with leading zero bytes would be
    // hashed without them by some clients and with them by others. A first byte that is not zero keeps
    // every client in agreement.
    BigNumber salt;
    do {
        salt = BigNumber::random(16);
    } while (salt.toHex().size() < 31);
    const BigNumber x = computeX(salt, poolName, userName, password);
    return {salt.toHex(), modPow(g(), x, N()).toHex()};
}

SrpVerifier::SrpVerifier(BigNumber v, BigNumber b) : v_(std::move(v)), b_(std::move(b)) {
    B_ = modAdd(modMul(k(), v_, N()), modPow(g(), b_, N()), N());
}

std::optional<SrpVerifier> SrpVerifier::start(const PasswordVerifier& stored) {
    auto v = BigNumber::fromHex(stored.verifierHex);
    if (!v)
        return std::nullopt;
    while (true) {
        SrpVerifier verifier(*v, mod(BigNumber::random(128), N()));
        if (!mod(verifier.B_, N()).isZero())
            return verifier;
    }
}

std::optional<SrpVerifier> SrpVerifier::start(const PasswordVerifier& stored, const BigNumber& b) {
    auto v = BigNumber::fromHex(stored.verifierHex);
    if (!v)
        return std::nullopt;
    return SrpVerifier(*v, b);
}

std::optional<Bytes> SrpVerifier::passwordKey(std::string_view largeAHex) const {
    const auto A = BigNumber::fromHex(largeAHex);
    if (!A || mod(*A, N()).isZero())
        return std::nullopt;
    const BigNumber u = computeU(*A, B_);
    if (u.isZero())
        return std::nullopt;
    // S = (A * v^u) ^ b mod N
    const BigNumber S = modPow(modMul(*A, modPow(v_, u, N()), N()), b_, N());
    return platform::srp::passwordKey(S, u);
}

bool SrpVerifier::checkClaim(std::string_view largeAHex, std::string_view poolName,
                             std::string_view userIdForSrp, const Bytes& secretBlock,
                             std::string_view timestamp, std::string_view signature) const {
    const auto key = passwordKey(largeAHex);
    if (!key)
        return false;
    const std::string expected = claimSignature(*key, poolName, userIdForSrp, secretBlock, timestamp);
    return expected.size() == signature.size() &&
           CRYPTO_memcmp(expected.data(), signature.data(), expected.size()) == 0;
}

} // namespace tromo::devstack
