/*
 * Supplies the arithmetic, hashing and encodings for the SRP sign-in on top of OpenSSL. BigNumber
 * owns an OpenSSL number, and the free functions return new numbers instead of changing their
 * arguments. Values go into hashes as padded hex that is turned back into bytes, so padHex decides
 * what is hashed. Malformed outside text gives an empty optional, while a failure inside OpenSSL
 * ends the process. The group constants are built on first use and then shared.
 */
#include "platform/userpool/SrpMath.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>
#include "platform/engine/Hex.h"

namespace tromo::platform::srp {
namespace {

constexpr const char* kGroupHex =
    "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A08798E3404DD"
    "EF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7ED"
    "EE386BFB5A899FA5AE9F24117C4B1FE649286651ECE45B3DC2007CB8A163BF0598DA48361C55D39A69163FA8FD24CF5F"
    "83655D23DCA3AD961C62F356208552BB9ED529077096966D670C354E4ABC9804F1746C08CA18217C32905E462E36CE3B"
    "E39E772C180E86039B2783A2EC07A28FB5C55DF06F4C52C9DE2BCBF6955817183995497CEA956AE515D2261898FA0510"
    "15728E5A8AAAC42DAD33170D04507A33A85521ABDF1CBA64ECFB850458DBEF0A8AEA71575D060C7DB3970F85A6E1E4C7"
    "ABF5AE8CDB0933D71E8C94E04A25619DCEE3D2261AD2EE6BF12FFA06D98A0864D87602733EC86A64521F2B18177B200C"
    "BBE117577A615D6C770988C0BAD946E208E24FA074E5AB3143DB5BFCE0FD108E4B82D120A93AD2CAFFFFFFFFFFFFFFFF";

// Fixed English names keep the timestamp independent of the locale. The order matters: tm_wday
// counts from Sunday as 0, and tm_mon from January as 0.
constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// OpenSSL fails here only when it runs out of memory (every input is checked before it gets this far);
// there is no sensible way on from there.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "srp: %s failed\n", what);
    std::abort();
}

// Scratch space for one OpenSSL calculation, freed on leaving the scope. Copying is forbidden
// because two owners would free the same pointer.
struct Context {
    BN_CTX* ctx = BN_CTX_new();
    Context() {
        if (!ctx)
            fail("out of memory");
    }
    ~Context() { BN_CTX_free(ctx); }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
};

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A copy whose exponentiations run in constant time, for the secret exponents.
BigNumber secret(const BigNumber& value) {
    // The flag is set on a copy, so the caller's number stays as it was.
    BigNumber copy(value);
    BN_set_flags(copy.get(), BN_FLG_CONSTTIME);
    return copy;
}

} // namespace

void BigNumber::Free::operator()(bignum_st* value) const {
    // Wipes the digits before freeing them, since a number may hold a secret such as a or x.
    BN_clear_free(value);
}

BigNumber::BigNumber() : value_(BN_new()) {
    if (!value_)
        fail("out of memory");
}
BigNumber::~BigNumber() = default;
// A move hands over the pointer and leaves the source without a number, so a moved-from object may
// be destroyed or move-assigned but not used in arithmetic.
BigNumber::BigNumber(BigNumber&&) noexcept = default;
BigNumber& BigNumber::operator=(BigNumber&&) noexcept = default;
BigNumber::BigNumber(const BigNumber& other) : value_(BN_dup(other.get())) {
    if (!value_)
        fail("out of memory");
}
BigNumber& BigNumber::operator=(const BigNumber& other) {
    // Self-assignment is skipped. Otherwise the value is copied into the number already held, so
    // this object must still have one.
    if (this != &other && !BN_copy(get(), other.get()))
        fail("out of memory");
    return *this;
}

std::optional<BigNumber> BigNumber::fromHex(std::string_view hex) {
    // The limit of 4096 digits, or 16384 bits, bounds the work that an outside value can cause.
    if (hex.empty() || hex.size() > 4096)
        return std::nullopt;
    // BN_hex2bn would accept a leading minus sign and stop quietly at the first other character.
    // Checking every character means that the whole text is read and the number is never negative.
    for (char c : hex) {
        if (!isHexDigit(c))
            return std::nullopt;
    }
    const std::string text(hex);
    // Starting from null makes BN_hex2bn allocate the number, which `result` then takes over.
    BIGNUM* raw = nullptr;
    if (!BN_hex2bn(&raw, text.c_str()))
        return std::nullopt;
    BigNumber result;
    result.value_.reset(raw);
    return result;
}

// The first byte is the most significant: 01 00 is 256. No bytes at all give 0.
BigNumber BigNumber::fromBytes(const Bytes& bigEndian) {
    BigNumber result;
    if (!BN_bin2bn(bigEndian.data(), static_cast<int>(bigEndian.size()), result.get()))
        fail("out of memory");
    return result;
}

BigNumber BigNumber::fromWord(unsigned long value) {
    BigNumber result;
    if (!BN_set_word(result.get(), value))
        fail("out of memory");
    return result;
}

BigNumber BigNumber::random(std::size_t bytes) {
    Bytes buffer(bytes);
    if (RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) != 1)
        fail("no random bytes");
    // The bytes are now in the number, so the buffer is wiped before its memory is released.
    BigNumber result = fromBytes(buffer);
    OPENSSL_cleanse(buffer.data(), buffer.size());
    return result;
}

std::string BigNumber::toHex() const {
    char* hex = BN_bn2hex(get());
    if (!hex)
        fail("out of memory");
    std::string text(hex);
    OPENSSL_free(hex);
    // BN_bn2hex writes capitals; they are lowered so that the same number has one spelling here.
    for (char& c : text)
        c = static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
    // BN_bn2hex writes whole bytes ("02"); the reference clients write the number's digits ("2").
    const std::size_t first = text.find_first_not_of('0');
    // "0a0f" becomes "a0f". Zero consists of nothing but zeros, so one digit is put back.
    return first == std::string::npos ? std::string("0") : text.substr(first);
}

bool BigNumber::isZero() const {
    return BN_is_zero(get());
}

bool operator==(const BigNumber& a, const BigNumber& b) {
    return BN_cmp(a.get(), b.get()) == 0;
}

// Computes a^e mod m. Every exponent is treated as secret, so callers need not mark a or x
// themselves.
BigNumber modPow(const BigNumber& a, const BigNumber& e, const BigNumber& m) {
    Context c;
    BigNumber result;
    const BigNumber exponent = secret(e);
    if (!BN_mod_exp(result.get(), a.get(), exponent.get(), m.get(), c.ctx))
        fail("modular exponentiation");
    return result;
}

BigNumber modMul(const BigNumber& a, const BigNumber& b, const BigNumber& m) {
    Context c;
    BigNumber result;
    if (!BN_mod_mul(result.get(), a.get(), b.get(), m.get(), c.ctx))
        fail("modular multiplication");
    return result;
}

BigNumber modAdd(const BigNumber& a, const BigNumber& b, const BigNumber& m) {
    Context c;
    BigNumber result;
    if (!BN_mod_add(result.get(), a.get(), b.get(), m.get(), c.ctx))
        fail("modular addition");
    return result;
}

// The result lies from 0 to m - 1 even when b is larger than a: 3 - 5 modulo 7 is 5.
BigNumber modSub(const BigNumber& a, const BigNumber& b, const BigNumber& m) {
    Context c;
    BigNumber result;
    if (!BN_mod_sub(result.get(), a.get(), b.get(), m.get(), c.ctx))
        fail("modular subtraction");
    return result;
}

// BN_nnmod, unlike a plain remainder, gives no negative result: -1 modulo 7 is 6.
BigNumber mod(const BigNumber& a, const BigNumber& m) {
    Context c;
    BigNumber result;
    if (!BN_nnmod(result.get(), a.get(), m.get(), c.ctx))
        fail("modulo");
    return result;
}

// A plain product, not reduced, as the exponent in SrpClient needs the full value of u * x.
BigNumber mul(const BigNumber& a, const BigNumber& b) {
    Context c;
    BigNumber result;
    if (!BN_mul(result.get(), a.get(), b.get(), c.ctx))
        fail("multiplication");
    return result;
}

BigNumber add(const BigNumber& a, const BigNumber& b) {
    BigNumber result;
    if (!BN_add(result.get(), a.get(), b.get()))
        fail("addition");
    return result;
}

const BigNumber& N() {
    // Parsed once, on the first call, and C++ makes that first call thread-safe. The dereference
    // relies on kGroupHex holding nothing but hex digits.
    static const BigNumber value = *BigNumber::fromHex(kGroupHex);
    return value;
}

const BigNumber& g() {
    static const BigNumber value = BigNumber::fromWord(2);
    return value;
}

const BigNumber& k() {
    // Both numbers are padded before they are joined: N starts with an F and gets "00" in front,
    // and g, written "2", becomes "02". Without the padding the hash, and so k, would differ from
    // the server's.
    static const BigNumber value = *BigNumber::fromHex(hexHash(padHex(N()) + padHex(g())));
    return value;
}

// Gives whole bytes whose top bit is clear, the way a positive number is written in two's
// complement. "2" becomes "02", "a0" becomes "00a0" and "7f" stays. An odd length needs one zero
// and no more, because that zero is then the high digit: "abc" becomes "0abc". Empty text stays
// empty.
std::string padHex(std::string_view hex) {
    std::string text(hex);
    if (text.size() % 2 == 1)
        text.insert(0, "0");
    else if (!text.empty() && std::strchr("89ABCDEFabcdef", text[0]))
        text.insert(0, "00");
    return text;
}

std::string padHex(const BigNumber& value) {
    return padHex(value.toHex());
}

// Leading zeros are kept as bytes, which a detour through BigNumber would lose. Empty text gives
// an empty result, not a failure.
std::optional<Bytes> hexToBytes(std::string_view hex) {
    if (hex.size() % 2 != 0)
        return std::nullopt;
    Bytes bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hexDigitValue(hex[i]), lo = hexDigitValue(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // The first digit of a pair is the high half: "7f" is 7 * 16 + 15, or 127.
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return bytes;
}

std::string bytesToHex(const Bytes& bytes) {
    return toHex(bytes.data(), bytes.size());
}

Bytes sha256(const void* data, std::size_t size) {
    Bytes digest(32);
    unsigned int length = 0;
    if (!EVP_Digest(data, size, digest.data(), &length, EVP_sha256(), nullptr) || length != 32)
        fail("sha-256");
    return digest;
}

Bytes sha256(std::string_view text) {
    return sha256(text.data(), text.size());
}

// Hashes the bytes that the digits stand for, not the characters. The text must be hex of even
// length, which padHex guarantees for a number; anything else ends the process.
std::string hexHash(std::string_view hex) {
    const auto bytes = hexToBytes(hex);
    if (!bytes)
        fail("hash of text that is not hex");
    return bytesToHex(sha256(bytes->data(), bytes->size()));
}

Bytes hmacSha256(const Bytes& key, const Bytes& message) {
    Bytes mac(32);
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), message.data(), message.size(),
              mac.data(), &length) ||
        length != 32)
        fail("hmac");
    return mac;
}

// The first argument is the key material and the second the salt, yet the first HMAC takes the
// salt as its key. Swapping them would give a valid-looking key that matches nothing.
Bytes hkdf(const Bytes& ikm, const Bytes& salt) {
    // Written out rather than through EVP_KDF, because it is two HMACs and must match the reference
    // clients byte for byte: PRK = HMAC(salt, ikm); key = HMAC(PRK, info | 0x01), first 16 bytes.
    static constexpr std::string_view kInfo = "Caldera Derived Key";
    const Bytes prk = hmacSha256(salt, ikm);
    Bytes info(kInfo.begin(), kInfo.end());
    // The counter of the first output block. One block has 32 bytes, more than the 16 needed, so
    // there is no second round.
    info.push_back(1);
    Bytes okm = hmacSha256(prk, info);
    okm.resize(16);
    return okm;
}

std::string base64Encode(const Bytes& bytes) {
    // Four characters for every group of three bytes, begun or full: 4 bytes give 4 * (6 / 3) = 8.
    // EVP_EncodeBlock also writes a closing zero, which falls on the string's own terminator.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                       static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::optional<Bytes> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    // EVP_DecodeBlock tolerates white space around the text and does not report the padding, so
    // the form is checked here first. "=" may stand in the last two places, and nothing else may
    // follow it.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool body = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '+' || c == '/';
        if (c == '=' && i + 2 >= text.size()) {
            ++padding;
        } else if (!body || padding > 0) {
            return std::nullopt;
        }
    }
    Bytes bytes(text.size() / 4 * 3);
    const int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    if (length < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes. "TQ==" comes back as 3 bytes with a padding of
    // 2, leaving the one real byte.
    bytes.resize(static_cast<std::size_t>(length) - padding);
    return bytes;
}

// A comes before B, and each is padded on its own; another order or a single padding of the joined
// text would change u.
BigNumber computeU(const BigNumber& A, const BigNumber& B) {
    return *BigNumber::fromHex(hexHash(padHex(A) + padHex(B)));
}

BigNumber computeX(const BigNumber& salt, std::string_view poolName, std::string_view userId,
                   std::string_view password) {
    std::string userPassword;
    // Reserving the full size keeps the appends from reallocating, which would leave pieces of the
    // password in freed memory that the wipe below never reaches.
    userPassword.reserve(poolName.size() + userId.size() + 1 + password.size());
    userPassword.append(poolName).append(userId).append(":").append(password);
    const std::string userPasswordHash = bytesToHex(sha256(userPassword));
    OPENSSL_cleanse(userPassword.data(), userPassword.size());
    // The inner hash is appended as its full 64 digits, without padHex: an extra "00" before it
    // would change x. The salt is a number, so it is padded.
    return *BigNumber::fromHex(hexHash(padHex(salt) + userPasswordHash));
}

// S is the key material and u the salt. Both dereferences hold because padHex of a number has an
// even count of hex digits.
Bytes passwordKey(const BigNumber& S, const BigNumber& u) {
    return hkdf(*hexToBytes(padHex(S)), *hexToBytes(padHex(u)));
}

// The day has no leading zero but the time does, and the year comes last: the epoch gives "Thu Jan
// 1 00:00:00 UTC 1970". The claim's signature covers this text, so a change of one space would
// make it differ.
std::string timestamp(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%s %s %d %02d:%02d:%02d UTC %d",
                  kDays[static_cast<std::size_t>(utc.tm_wday)], kMonths[static_cast<std::size_t>(utc.tm_mon)],
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, utc.tm_year + 1900);
    return text;
}

std::optional<std::chrono::system_clock::time_point> parseTimestamp(std::string_view text) {
    if (text.size() > 40)
        return std::nullopt;
    char day[4] = {}, month[4] = {}, zone[4] = {};
    int date = 0, hour = 0, minute = 0, second = 0, year = 0, consumed = 0;
    const std::string copy(text);
    // The widths of 3 leave room for the closing zero in the four-byte buffers. %n is not counted
    // among the 8 results; it records how far the scan got, so that text after the year is
    // refused.
    if (std::sscanf(copy.c_str(), "%3s %3s %d %2d:%2d:%2d %3s %4d%n", day, month, &date, &hour, &minute,
                    &second, zone, &year, &consumed) != 8 ||
        static_cast<std::size_t>(consumed) != copy.size() || std::strcmp(zone, "UTC") != 0)
        return std::nullopt;
    int monthIndex = -1;
    for (std::size_t i = 0; i < kMonths.size(); ++i) {
        if (std::strcmp(month, kMonths[i]) == 0)
            monthIndex = static_cast<int>(i);
    }
    using namespace std::chrono;
    // An unknown month leaves the index at -1 and makes this month 0, which is harmless because
    // the check below refuses it before the date is used.
    const year_month_day ymd{std::chrono::year{year},
                             std::chrono::month{static_cast<unsigned>(monthIndex + 1)},
                             std::chrono::day{static_cast<unsigned>(date)}};
    // ok() knows the calendar, so Feb 30 is refused, as is Feb 29 outside a leap year.
    if (monthIndex < 0 || !ymd.ok() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const auto point = sys_days{ymd} + hours{hour} + minutes{minute} + seconds{second};
    // The form is exact: the day name must be that of the date, and the day carries no leading zero.
    if (timestamp(time_point_cast<system_clock::duration>(point)) != text)
        return std::nullopt;
    return time_point_cast<system_clock::duration>(point);
}

// Signs the pool name, user id, decoded secret block and timestamp, joined in this order without
// separators. The timestamp must be the same text that is sent with the claim, since the server
// rebuilds the message from what it receives.
std::string claimSignature(const Bytes& key, std::string_view poolName, std::string_view userIdForSrp,
                           const Bytes& secretBlock, std::string_view timestamp) {
    Bytes message;
    message.reserve(poolName.size() + userIdForSrp.size() + secretBlock.size() + timestamp.size());
    message.insert(message.end(), poolName.begin(), poolName.end());
    message.insert(message.end(), userIdForSrp.begin(), userIdForSrp.end());
    message.insert(message.end(), secretBlock.begin(), secretBlock.end());
    message.insert(message.end(), timestamp.begin(), timestamp.end());
    return base64Encode(hmacSha256(key, message));
}

// Cuts at the first underscore, so "region_Ab_c" gives "Ab_c". An id without one is taken to be
// the name already and returned whole.
std::string poolNameOf(std::string_view poolId) {
    const std::size_t underscore = poolId.find('_');
    return std::string(underscore == std::string_view::npos ? poolId : poolId.substr(underscore + 1));
}

} // namespace tromo::platform::srp
