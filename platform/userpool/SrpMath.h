#pragma once

// The arithmetic and encodings of the user pool's SRP-6a variant, shared by the client (SrpClient) and
// the local stand-in's verifier. They follow the public reference clients of the service exactly:
//
// - the 3072-bit group of RFC 3526 with g = 2, and k = H(PAD(N) | PAD(g));
// - PAD(n) is the big-endian hex of n, with one "0" before an odd length and "00" before a first digit
//   of 8 or more (so the number never reads as negative); hashes are SHA-256 over the bytes of such hex;
// - u = H(PAD(A) | PAD(B)); x = H(PAD(salt) | H(poolName | userId | ":" | password));
// - the password key is HKDF-SHA256 of PAD(S) with the salt PAD(u) and the info "Caldera Derived Key",
//   16 bytes long;
// - the claim signature is HMAC-SHA256 with that key over poolName | userIdForSrp | secret block |
//   timestamp, where the timestamp reads "Tue Dec 22 21:05:07 UTC 2026" (day not zero-padded).

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct bignum_st;

namespace tromo::platform::srp {

using Bytes = std::vector<std::uint8_t>;

// An owned non-negative big number.
class BigNumber {
public:
    BigNumber(); // zero
    ~BigNumber();
    BigNumber(BigNumber&&) noexcept;
    BigNumber& operator=(BigNumber&&) noexcept;
    BigNumber(const BigNumber& other);
    BigNumber& operator=(const BigNumber& other);

    // None for text that is not hexadecimal digits (upper or lower case, at least one).
    static std::optional<BigNumber> fromHex(std::string_view hex);
    static BigNumber fromBytes(const Bytes& bigEndian);
    static BigNumber fromWord(unsigned long value);
    // Uniform random bytes from the system's secure generator, read as a number.
    static BigNumber random(std::size_t bytes);

    // Lower-case hex without leading zeros; "0" for zero.
    std::string toHex() const;
    bool isZero() const;
    friend bool operator==(const BigNumber& a, const BigNumber& b);

    bignum_st* get() const { return value_.get(); }

private:
    struct Free {
        void operator()(bignum_st* value) const;
    };
    std::unique_ptr<bignum_st, Free> value_;
};

// (a ^ e) mod m, a * b mod m, a + b mod m, a - b mod m (never negative), a mod m.
BigNumber modPow(const BigNumber& a, const BigNumber& e, const BigNumber& m);
BigNumber modMul(const BigNumber& a, const BigNumber& b, const BigNumber& m);
BigNumber modAdd(const BigNumber& a, const BigNumber& b, const BigNumber& m);
BigNumber modSub(const BigNumber& a, const BigNumber& b, const BigNumber& m);
BigNumber mod(const BigNumber& a, const BigNumber& m);
BigNumber mul(const BigNumber& a, const BigNumber& b);
BigNumber add(const BigNumber& a, const BigNumber& b);

const BigNumber& N();
const BigNumber& g();
const BigNumber& k();

std::string padHex(const BigNumber& value);
std::string padHex(std::string_view hex);
// None for text of an odd length or with a character that is not a hex digit.
std::optional<Bytes> hexToBytes(std::string_view hex);
std::string bytesToHex(const Bytes& bytes);

Bytes sha256(const void* data, std::size_t size);
Bytes sha256(std::string_view text);
// SHA-256 of the bytes that the hex text stands for, as hex (the reference clients' "hexHash").
std::string hexHash(std::string_view hex);
Bytes hmacSha256(const Bytes& key, const Bytes& message);
// The 16-byte key of HKDF-SHA256 with the info "Caldera Derived Key".
Bytes hkdf(const Bytes& ikm, const Bytes& salt);

std::string base64Encode(const Bytes& bytes);
// None for text that is not standard base64 with padding.
std::optional<Bytes> base64Decode(std::string_view text);

// u = H(PAD(A) | PAD(B)).
BigNumber computeU(const BigNumber& A, const BigNumber& B);
// x = H(PAD(salt) | H(poolName | userId | ":" | password)); the salt is taken as a number, as the
// reference clients do.
BigNumber computeX(const BigNumber& salt, std::string_view poolName, std::string_view userId,
                   std::string_view password);
// The password key from the shared secret S and u.
Bytes passwordKey(const BigNumber& S, const BigNumber& u);

// "Tue Dec 22 21:05:07 UTC 2026": English names, UTC, the day of the month without a leading zero.
std::string timestamp(std::chrono::system_clock::time_point time);
// The time a timestamp of that form stands for; none for any other text.
std::optional<std::chrono::system_clock::time_point> parseTimestamp(std::string_view text);

// The claim signature, as base64.
std::string claimSignature(const Bytes& key, std::string_view poolName, std::string_view userIdForSrp,
                           const Bytes& secretBlock, std::string_view timestamp);

// The part of a pool id after its region and "_" ("us-east-1_AbC" gives "AbC"); the whole id when it has
// no "_".
std::string poolNameOf(std::string_view poolId);

} // namespace tromo::platform::srp
