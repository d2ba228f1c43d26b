#pragma once

#include "platform/userpool/SrpMath.h"

#include <optional>
#include <string>
#include <string_view>

namespace tromo::platform {

// The client's half of one SRP sign-in: makes the random a and A = g^a, and from the server's challenge
// (B, salt, secret block) the password key and the claim that proves the password without sending it.
class SrpClient {
public:
    // `poolName` is the part of the pool id after "_". The random a is 128 bytes from the secure
    // generator, taken modulo N.
    explicit SrpClient(std::string poolName);
    // With a fixed a, for known-answer tests.
    SrpClient(std::string poolName, const srp::BigNumber& a);
    ~SrpClient();
    SrpClient(const SrpClient&) = delete;
    SrpClient& operator=(const SrpClient&) = delete;

    // SRP_A as the service expects it: hex without padding.
    std::string largeAHex() const { return A_.toHex(); }
    const srp::BigNumber& largeA() const { return A_; }

    // The 16-byte password key; none, with the reason, when B is 0 modulo N or u is 0 (a server that
    // sends such values is either broken or hostile).
    std::optional<srp::Bytes> passwordAuthenticationKey(std::string_view userIdForSrp,
                                                        std::string_view password,
                                                        std::string_view serverBHex, std::string_view saltHex,
                                                        std::string& error) const;

    struct Claim {
        std::string secretBlock; // as the server sent it
        std::string signature;   // base64
        std::string timestamp;
    };
    // The answer to a PASSWORD_VERIFIER challenge; none, with the reason, for a challenge that cannot be
    // answered (bad numbers, a secret block that is not base64).
    std::optional<Claim> passwordClaim(std::string_view userIdForSrp, std::string_view password,
                                       std::string_view serverBHex, std::string_view saltHex,
                                       std::string_view secretBlock, std::string_view timestamp,
                                       std::string& error) const;

private:
    std::string poolName_;
    srp::BigNumber a_;
    srp::BigNumber A_;
};

} // namespace tromo::platform
