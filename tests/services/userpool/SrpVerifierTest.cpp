/*
 * Checks the server half of the SRP password sign-in, first against constants and then against
 * SrpClient. Both tests follow one path: a salt and verifier start an SrpVerifier, which yields B,
 * and checkClaim then judges a signature together with A, the pool name, the user id, the secret
 * block and the timestamp. The first test fixes both private values so that the numbers repeat;
 * the second supplies none, so it can only check whether the two sides agree.
 */
#include "services/userpool/SrpVerifier.h"

#include "platform/userpool/SrpClient.h"
#include "platform/userpool/SrpMath.h"

#include <gtest/gtest.h>

#include "tests/support/SrpKnownInputs.h"

using namespace tromo::devstack;
using namespace tromo::platform;
using namespace tromo::platform::srp;

namespace {

using namespace tromo::testing::srp_known;

// The same fixed inputs as the client's known-answer test, seen from the server: with b fixed, B and the
// verifier are those of the independent computation, and the client's claim checks out.
constexpr const char* kVerifier =
    "9599da3bf7595aae171ad643035372c204e7da16c631fb105fc39e39294843b2b8174373c15b836e7dee922d56fc2b53"
    "e924aab24636d08103726d5dac807cde1a491e5d7c00797f393c55c00254e8dc5137b21e3dce4438c4b9de261590da4f"
    "522ef7037112cbaca9eab3c4136532a6dc94e3300662474e5f9400c5caf0f33548c0076d0894c094d49ab66041964279"
    "1155ea69f0f6159cfbc6d670c5164e1074c400f6a037c0792ee71c3d988b9434b97573dac18594fe40da7f03f21e099e"
    "42407d8bdab30497c392f607bfeae789b36dd7e9d29be69b74da2912d04f4edabe9075aec3eaecfc4a214383f6be3d11"
    "2d0e7772f0ca2b916e36931d8d0a95bbf7bd94e02fd7122ca09bcd0b58ea4d2d7272fa956946f92756f1eb0a9a90c2bd"
    "3b37a963e6f87b748d7a2874069f23f271b7164d8cf3167bf395f422e69540ccc1ff440ed6d0153491de2c00153f5dbd"
    "ba08672607df930faabc0fa962c8923a51b0b24733bc20776fa6acddd9a8e316be71927145c5d28a4abd33a448e228e3";
// Compared as text with largeBHex, so letter case and digit count must match as well as the value.
constexpr const char* kExpectedB =
    "af7e0cd1ed52387ac4cd82b6db02816dfb4075966fe33d9da66b73343b859fe8f945c5df7427522393309c04344df1b3"
    "fa457dee525e8b58db4c9a8e73840f9a51bafc6f4fd23774113b189b3232fb847d0c057ed0a84311c84b3c0feba325cb"
    "727803a6adf0897b2541f15ce537722f8a31fb01f78c5c51eda44eaf2b4ec4480be386e9a4d5e15b703e82858aec47d7"
    "214df2299751e75efaf8192bc9171f03ee38e150ad3b71dae465effe40b05c6dbec673f7e0de04fa0542cbe3378d3e8d"
    "e86dd95aca5959c63f008347672ad6b07213637adf0f1911e2dc21a57dff483b7c8c7908c05c93a24f0ebc791aec53b1"
    "77d49ab04be8f8dec97f2867c2ed8423f332eed938a865a16b6ac7a6a4523bd07efc617460d45b6ead625b55190fa2f9"
    "1500c85b3dfb091fd8bd0246a38d7be2729ab5bd061ca06dc1b875d77c7a8459cd19e50259dd38cef4c8ba4ff6957683"
    "7e6e382f1afd7eb881e5c8c3249aa9809fd4a6cd4e5718eaecf4a9833cd3a01b1773f9b36b0246bbb6d5bfea807ebd37";
// Belongs to one exact set of inputs: fixedA, fixedB, salt, password, pool, user, secret block and
// timestamp. Changing one of them calls for a new signature.
constexpr const char* kSignature = "d3HkIdrRzGNZuQncNbQ/G/xzNLhDLaUsMCdQTuLFmSA=";

BigNumber fixedB() {
    return *BigNumber::fromHex("4b4b4b4b4b4b4b4b4b4b4b4b4b4b4b4b4b4b4b4b4b4b4b4b4b4b4b4b4b4b4b4b");
}
BigNumber fixedA() {
    return *BigNumber::fromHex("3737373737373737373737373737373737373737373737373737373737373737");
}

} // namespace

TEST(SrpVerifierKnownAnswer, BAndTheClaimCheckMatchTheIndependentComputation) {
    const BigNumber x = computeX(*BigNumber::fromHex(kSaltHex), kPoolName, kUserId, "Sunny-Court9");
    ASSERT_EQ(modPow(g(), x, N()).toHex(), kVerifier);
    const auto verifier = SrpVerifier::start({kSaltHex, kVerifier}, fixedB());
    ASSERT_TRUE(verifier);
    EXPECT_EQ(verifier->largeBHex(), kExpectedB);

    const SrpClient client(kPoolName, fixedA());
    // checkClaim takes the decoded bytes of the block, unlike passwordClaim, which takes the
    // base64 text.
    const Bytes block = *base64Decode(kSecretBlock);
    EXPECT_TRUE(verifier->checkClaim(client.largeAHex(), kPoolName, kUserId, block, kTimestamp, kSignature));
    // Index 3 holds 'k', which becomes 'A'; the other branch keeps the text different should a new
    // constant have 'A' there. Length and alphabet stay valid, so only the value is wrong.
    std::string tampered = kSignature;
    tampered[3] = tampered[3] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(verifier->checkClaim(client.largeAHex(), kPoolName, kUserId, block, kTimestamp, tampered));
    EXPECT_FALSE(verifier->checkClaim(client.largeAHex(), kPoolName, kUserId, block,
                                      "Tue Dec 22 21:05:08 UTC 2026", kSignature));
    // Zero and N are the same value modulo N. SRP has the server refuse such an A, because the
    // shared value (A * v^u)^b would be zero whatever the password.
    EXPECT_FALSE(verifier->checkClaim("0", kPoolName, kUserId, block, kTimestamp, kSignature)) << "A of zero";
    EXPECT_FALSE(verifier->checkClaim(N().toHex(), kPoolName, kUserId, block, kTimestamp, kSignature))
        << "A = N";
}

TEST(SrpVerifierKnownAnswer, AStoredVerifierAcceptsItsPasswordOnlyAndKeepsNoTraceOfIt) {
    const PasswordVerifier stored = PasswordVerifier::make(kPoolName, kUserId, "Sunny-Court9");
    EXPECT_GE(stored.saltHex.size(), 31u);
    EXPECT_EQ(stored.verifierHex.find("Sunny"), std::string::npos);
    for (const char* password : {"Sunny-Court9", "Sunny-Court8"}) {
        const auto verifier = SrpVerifier::start(stored);
        ASSERT_TRUE(verifier);
        const SrpClient client(kPoolName);
        std::string error;
        const auto claim = client.passwordClaim(kUserId, password, verifier->largeBHex(), stored.saltHex,
                                                kSecretBlock, kTimestamp, error);
        // The client cannot tell that a password is wrong, so both passwords must yield a claim;
        // the difference shows only in checkClaim.
        ASSERT_TRUE(claim) << error;
        // The string_view makes this a comparison of characters; a bare const char* against the
        // literal would compare addresses.
        EXPECT_EQ(verifier->checkClaim(client.largeAHex(), kPoolName, kUserId, *base64Decode(kSecretBlock),
                                       kTimestamp, claim->signature),
                  std::string_view(password) == "Sunny-Court9")
            << password;
    }
}
