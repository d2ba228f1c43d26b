/*
 * Carries out the client's side of an SRP sign-in. Construction fixes the secret a and the public
 * A, and both stay the same for the object's life. When the challenge arrives, passwordClaim
 * decodes the secret block, has passwordAuthenticationKey derive the key, and signs the claim with
 * it. A refused challenge gives an empty result and a reason in `error`.
 */
#include "platform/userpool/SrpClient.h"

namespace tromo::platform {

using namespace srp;

SrpClient::SrpClient(std::string poolName) : poolName_(std::move(poolName)) {
    // Draws again in the case that A is 0, since the server has to refuse such a value.
    do {
        a_ = mod(BigNumber::random(128), N());
        A_ = modPow(g(), a_, N());
    } while (A_.isZero());
}

// A_ is computed from a_, so a_ must stay declared before A_ in the class.
SrpClient::SrpClient(std::string poolName, const BigNumber& a)
    : poolName_(std::move(poolName)), a_(mod(a, N())), A_(modPow(g(), a_, N())) {}

SrpClient::~SrpClient() = default;

std::optional<Bytes> SrpClient::passwordAuthenticationKey(std::string_view userIdForSrp,
                                                          std::string_view password,
                                                          std::string_view serverBHex,
                                                          std::string_view saltHex,
                                                          std::string& error) const {
    const auto B = BigNumber::fromHex(serverBHex);
    const auto salt = BigNumber::fromHex(saltHex);
    if (!B || !salt) {
        error = "the challenge's SRP_B or SALT is not hexadecimal";
        return std::nullopt;
    }
    if (mod(*B, N()).isZero()) {
        error = "the challenge's B is 0 modulo N";
        return std::nullopt;
    }
    const BigNumber u = computeU(A_, *B);
    if (u.isZero()) {
        error = "u is 0";
        return std::nullopt;
    }
    const BigNumber x = computeX(*salt, poolName_, userIdForSrp, password);
    // S = (B - k * g^x) ^ (a + u * x) mod N
    const BigNumber base = modSub(*B, modMul(k(), modPow(g(), x, N()), N()), N());
    // The exponent is left unreduced: reducing it modulo N would change the result, because
    // exponents do not repeat with period N.
    const BigNumber S = modPow(base, add(a_, mul(u, x)), N());
    return passwordKey(S, u);
}

std::optional<SrpClient::Claim>
SrpClient::passwordClaim(std::string_view userIdForSrp, std::string_view password,
                         std::string_view serverBHex, std::string_view saltHex, std::string_view secretBlock,
                         std::string_view timestamp, std::string& error) const {
    // Checked first, so a bad block costs no exponentiation.
    const auto block = base64Decode(secretBlock);
    if (!block) {
        error = "the challenge's SECRET_BLOCK is not base64";
        return std::nullopt;
    }
    const auto key = passwordAuthenticationKey(userIdForSrp, password, serverBHex, saltHex, error);
    if (!key)
        return std::nullopt;
    // The signature covers the decoded block, while the claim returns the block's text just as it
    // came.
    return Claim{std::string(secretBlock), claimSignature(*key, poolName_, userIdForSrp, *block, timestamp),
                 std::string(timestamp)};
}

} // namespace tromo::platform
