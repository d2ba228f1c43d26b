#pragma once

// The fixed inputs of the SRP known-answer tests, shared by the client's and the stand-in server's
// tests so that both sides are checked against the same independent computation.
namespace tromo::testing::srp_known {

constexpr const char* kPoolName = "TromoKat";
constexpr const char* kUserId = "tromo-kat-0001";
constexpr const char* kPassword = "Sunny-Court9";
constexpr const char* kSaltHex = "5f1e2d3c4b5a69788796a5b4c3d2e1f0";
constexpr const char* kTimestamp = "Tue Dec 22 21:05:07 UTC 2026";
constexpr const char* kSecretBlock = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4v";

} // namespace tromo::testing::srp_known
