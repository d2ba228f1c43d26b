#pragma once

#include "platform/userpool/SrpMath.h"

#include <optional>
#include <string>
#include <string_view>

namespace tromo::devstack {

// What the user pool keeps of a password: a salt and the verifier v = g^x. The password itself is
// never stored, and cannot be recovered from these.
struct PasswordVerifier {
    std::string saltHex;
    std::string verifierHex;

    static PasswordVerifier make(std::string_view poolName, std::string_view userName,
                                 std::string_view password);
};

// The server's half of one SRP sign-in: B = k*v + g^b, and the check of the client's claim.
class SrpVerifier {
public:
    // None for a verifier that is not hex. The random b is 128 bytes from the secure generator.
    static std::optional<SrpVerifier> start(const PasswordVerifier& stored);
    // With a fixed b, for known-answer tests.
    static std::optional<SrpVerifier> start(const PasswordVerifier& stored,
                                            const platform::srp::BigNumber& b);

    std::string largeBHex() const { return B_.toHex(); }

    // The password key the client must have derived; none when A is not a usable value (not hex, or 0
    // modulo N).
    std::optional<platform::srp::Bytes> passwordKey(std::string_view largeAHex) const;
    // Whether the claim signature proves the password, compared in constant time.
    bool checkClaim(std::string_view largeAHex, std::string_view poolName, std::string_view userIdForSrp,
                    const platform::srp::Bytes& secretBlock, std::string_view timestamp,
                    std::string_view signature) const;

private:
    SrpVerifier(platform::srp::BigNumber v, platform::srp::BigNumber b);
    platform::srp::BigNumber v_;
    platform::srp::BigNumber b_;
    platform::srp::BigNumber B_;
};

} // namespace tromo::devstack
