/*
 * Pins the SRP sign-in arithmetic to fixed numbers, so that a client that merely agrees with
 * itself does not pass. The first test follows the chain from the group constants through x, A and
 * u, and the second carries the same inputs on to the key and the signature, so the first failing
 * check shows where the computation departs. The others cover the signed timestamp's text form,
 * hex padding and the server values that must be refused.
 */
#include "platform/userpool/SrpClient.h"
#include "platform/userpool/SrpMath.h"

#include <chrono>
#include <gtest/gtest.h>

#include "tests/support/SrpKnownInputs.h"

using namespace tromo::platform;
using namespace tromo::platform::srp;

namespace {

using namespace tromo::testing::srp_known;

// Fixed inputs, and the values an independent big-integer computation of the same protocol gave for
// them. Any change in padding, hashing order, the derived key or the signature shows here.

constexpr const char* kExpectedK = "538282c4354742d7cbbde2359fcf67f9f5b3a6b08791e5011b43b8a5b66d9ee6";
// x comes from the salt, the pool name, the user id and the password.
constexpr const char* kExpectedX = "8d124e31df3e18e2a045aeee949196c8a4804f50320c954d3eb7bdde7ddd4735";
// u mixes both public values, so it depends on kExpectedA and kServerB together.
constexpr const char* kExpectedU = "9742ca0230c247dcb87e7906aee325ecb6eed57900f72f7821b1f904878f62d0";
constexpr const char* kExpectedA =
    "4a55d01770be0e7658d5044e5f485a6b2ccf9be70071ac0142f881919f0ea0a01b8f1038d75e4342dfe5cab1f314b6d9"
    "4047a8b145015d9f57f8e58e52fc63adb7e2aca02cc36a36b704cb9e6a4d2023981cb014c55304a1d884d40f1107bc45"
    "45ea4ecd24f458ea24abaad6f0e39d0edf275779b2e1b8719fc7123f6318aa665c1392386f6b18ea19e55c0d6c632bfa"
    "ec7e5cdea631510c336904f804e23428a299be4a23e82da1553d706ac11353a39410c6c5555331480b9de8e2e6801491"
    "a86619f042d4f7bf979249686900808f0d3945ae91f29e26b3f7d91f11688ea9851aef93228abbd03fd2aacf54614fbd"
    "c65a5ee05e2b2101fc8f251703a5c1b57c278de7b77ea1110925a877e667600333b40e7802171e66dfb993df9deb2998"
    "94ee04219d00dc9a7196c83f25c6e858e977b7a565c805a65cdb929caf18816a2b310e63c15c101265002385a5a5c274"
    "8f81ca8666bbd1054a499e3332f6db4db89e5474303b5db3936a4f06579a1b6a6016c75dfaa40bb1b81afb0f4aeb018e";
// The server's public value is an input here, not an expectation.
constexpr const char* kServerB =
    "af7e0cd1ed52387ac4cd82b6db02816dfb4075966fe33d9da66b73343b859fe8f945c5df7427522393309c04344df1b3"
    "fa457dee525e8b58db4c9a8e73840f9a51bafc6f4fd23774113b189b3232fb847d0c057ed0a84311c84b3c0feba325cb"
    "727803a6adf0897b2541f15ce537722f8a31fb01f78c5c51eda44eaf2b4ec4480be386e9a4d5e15b703e82858aec47d7"
    "214df2299751e75efaf8192bc9171f03ee38e150ad3b71dae465effe40b05c6dbec673f7e0de04fa0542cbe3378d3e8d"
    "e86dd95aca5959c63f008347672ad6b07213637adf0f1911e2dc21a57dff483b7c8c7908c05c93a24f0ebc791aec53b1"
    "77d49ab04be8f8dec97f2867c2ed8423f332eed938a865a16b6ac7a6a4523bd07efc617460d45b6ead625b55190fa2f9"
    "1500c85b3dfb091fd8bd0246a38d7be2729ab5bd061ca06dc1b875d77c7a8459cd19e50259dd38cef4c8ba4ff6957683"
    "7e6e382f1afd7eb881e5c8c3249aa9809fd4a6cd4e5718eaecf4a9833cd3a01b1773f9b36b0246bbb6d5bfea807ebd37";
// 32 hex digits, so a 16-byte key.
constexpr const char* kExpectedKey = "aff3b69a0fd250a92bea9b490c5e28cf";
// 44 base64 characters with one pad sign hold 32 bytes, the size of an HMAC-SHA-256.
constexpr const char* kExpectedSignature = "d3HkIdrRzGNZuQncNbQ/G/xzNLhDLaUsMCdQTuLFmSA=";

BigNumber hex(const char* text) {
    // Dereferenced without a check, so the text must be valid hex; meant for the constants of
    // these tests.
    return *BigNumber::fromHex(text);
}
// The client's private exponent, given to the constructor so that A and all that follows from it
// can be repeated.
BigNumber fixedA() {
    return hex("3737373737373737373737373737373737373737373737373737373737373737");
}

} // namespace

TEST(SrpKnownAnswer, GroupConstantsAndTheDerivedValuesMatchTheIndependentComputation) {
    // 768 hex digits of 4 bits each make 3072 bits; a leading zero digit would not be printed.
    EXPECT_EQ(N().toHex().size(), 768u) << "the 3072-bit group";
    EXPECT_EQ(g().toHex(), "2");
    EXPECT_EQ(k().toHex(), kExpectedK);
    EXPECT_EQ(computeX(hex(kSaltHex), kPoolName, kUserId, kPassword).toHex(), kExpectedX);
    const SrpClient client(kPoolName, fixedA());
    EXPECT_EQ(client.largeAHex(), kExpectedA);
    // Uses the client's own A, so a wrong A in the check above makes this one fail as well.
    EXPECT_EQ(computeU(client.largeA(), hex(kServerB)).toHex(), kExpectedU);
}

TEST(SrpKnownAnswer, ThePasswordKeyAndTheClaimSignatureMatch) {
    const SrpClient client(kPoolName, fixedA());
    std::string error;
    const auto key = client.passwordAuthenticationKey(kUserId, kPassword, kServerB, kSaltHex, error);
    ASSERT_TRUE(key) << error;
    // Checked before the signature: if the key matches and the signature does not, the difference
    // lies in what is signed or how it is encoded.
    EXPECT_EQ(bytesToHex(*key), kExpectedKey);
    const auto claim =
        client.passwordClaim(kUserId, kPassword, kServerB, kSaltHex, kSecretBlock, kTimestamp, error);
    ASSERT_TRUE(claim) << error;
    EXPECT_EQ(claim->signature, kExpectedSignature);
    // The block and the timestamp come back unchanged, because the server must check the signature
    // over the same values.
    EXPECT_EQ(claim->secretBlock, kSecretBlock);
    EXPECT_EQ(claim->timestamp, kTimestamp);

    // Another password gives another signature for the same challenge.
    const auto wrong =
        client.passwordClaim(kUserId, "Sunny-Court8", kServerB, kSaltHex, kSecretBlock, kTimestamp, error);
    // The client cannot tell that a password is wrong; it still makes a claim, and the mismatch
    // shows only in the signature.
    ASSERT_TRUE(wrong);
    EXPECT_NE(wrong->signature, kExpectedSignature);
}

TEST(SrpKnownAnswer, TheTimestampHasEnglishNamesUtcAndADayWithoutLeadingZero) {
    using namespace std::chrono;
    // Exactly twenty days (1728000 seconds) after the next case, which shows a two-digit day
    // beside a one-digit one.
    EXPECT_EQ(timestamp(system_clock::time_point(seconds(1797973507))), "Tue Dec 22 21:05:07 UTC 2026");
    EXPECT_EQ(timestamp(system_clock::time_point(seconds(1796245507))), "Wed Dec 2 21:05:07 UTC 2026");
    // Nine seconds into a leap day: the time keeps its leading zeros although the day has none.
    EXPECT_EQ(timestamp(system_clock::time_point(seconds(1709164809))), "Thu Feb 29 00:00:09 UTC 2024");
    // Parsing is the exact reverse of formatting, and the refusals below show that it accepts no
    // looser spelling.
    EXPECT_EQ(parseTimestamp("Wed Dec 2 21:05:07 UTC 2026"), system_clock::time_point(seconds(1796245507)));
    EXPECT_FALSE(parseTimestamp("Wed Dec 02 21:05:07 UTC 2026")) << "zero-padded day";
    EXPECT_FALSE(parseTimestamp("Tue Dec 2 21:05:07 UTC 2026")) << "wrong day name";
    EXPECT_FALSE(parseTimestamp("2026-12-02T21:05:07Z"));
}

TEST(SrpKnownAnswer, PaddingKeepsNumbersPositiveAndChallengesThatCannotBeAnsweredAreRefused) {
    // An odd digit count gets one zero to fill the byte. A first byte of 80 or more would read as
    // negative in two's complement, so 80 gains a zero byte while 7f stays as it is.
    EXPECT_EQ(padHex(std::string_view("abc")), "0abc");
    EXPECT_EQ(padHex(std::string_view("7f")), "7f");
    EXPECT_EQ(padHex(std::string_view("80")), "0080");
    // The pool name is the part after the underscore, without the region.
    EXPECT_EQ(poolNameOf("us-east-1_TromoDev"), "TromoDev");

    const SrpClient client(kPoolName, fixedA());
    std::string error;
    // B must not be zero modulo N, or the shared secret would no longer depend on the password.
    // Both 0 and N itself leave that remainder, so both are refused.
    EXPECT_FALSE(client.passwordAuthenticationKey(kUserId, kPassword, "0", kSaltHex, error));
    EXPECT_FALSE(client.passwordAuthenticationKey(kUserId, kPassword, N().toHex(), kSaltHex, error))
        << "B = N";
    EXPECT_FALSE(client.passwordAuthenticationKey(kUserId, kPassword, "not-hex", kSaltHex, error));
    // The salt and B are good here; the claim fails because the secret block is not base64.
    EXPECT_FALSE(client.passwordClaim(kUserId, kPassword, kServerB, kSaltHex, "%%", kTimestamp, error));
    EXPECT_FALSE(error.empty());
}
