/*
 * Holds one RSA key and uses it to sign claims into compact tokens, to check such tokens and to
 * describe its public half as a key set. The constructor settles the key and its id, and the other
 * methods only read them, so a token passes verify only while the same key is in use. Without a
 * key, sign gives an empty string, verify gives nothing and the key set is empty. The helpers at
 * the top wrap the OpenSSL objects and the PEM file.
 */
#include "services/userpool/TokenSigner.h"

#include "platform/engine/Log.h"
#include "platform/userpool/SrpMath.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <unistd.h>

namespace tromo::devstack {

using platform::Log;

namespace {

struct Bio {
    BIO* bio;
    explicit Bio(BIO* b) : bio(b) {}
    ~Bio() { BIO_free(bio); }
    Bio(const Bio&) = delete;
    Bio& operator=(const Bio&) = delete;
};

struct DigestContext {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~DigestContext() { EVP_MD_CTX_free(ctx); }
    DigestContext() = default;
    DigestContext(const DigestContext&) = delete;
    DigestContext& operator=(const DigestContext&) = delete;
};

// Null when the file is missing, is a symbolic link or holds no PEM private key; the constructor
// then makes a new key.
EVP_PKEY* readKey(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    std::string pem;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        pem.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    // The BIO reads straight from pem without a copy, so pem is overwritten only after the key has
    // been parsed.
    Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    EVP_PKEY* key = bio.bio ? PEM_read_bio_PrivateKey(bio.bio, nullptr, nullptr, nullptr) : nullptr;
    std::fill(pem.begin(), pem.end(), '\0');
    return key;
}

// Creates the file and never replaces one: O_EXCL makes the open fail when the name exists, so an
// existing file that gave no key stays as it is.
bool writeKey(const std::filesystem::path& file, EVP_PKEY* key) {
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio.bio || PEM_write_bio_PrivateKey(bio.bio, key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return false;
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.bio, &data);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, data, static_cast<std::size_t>(size)) == size && ::fsync(fd) == 0;
    ::close(fd);
    // A partly written file would yield no key at the next start and, since it exists, would keep
    // a new one from being saved.
    if (!written)
        ::unlink(file.c_str());
    return written;
}

// Big-endian bytes without leading zeros, the form a JWKS needs before base64url; the usual
// exponent 65537 gives 01 00 01, which is published as AQAB.
std::string bigNumberBytes(EVP_PKEY* key, const char* name) {
    BIGNUM* value = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &value) != 1)
        return {};
    std::string bytes(static_cast<std::size_t>(BN_num_bytes(value)), '\0');
    BN_bn2bin(value, reinterpret_cast<unsigned char*>(bytes.data()));
    BN_free(value);
    return bytes;
}

} // namespace

void TokenSigner::FreeKey::operator()(evp_pkey_st* key) const {
    EVP_PKEY_free(key);
}

TokenSigner::TokenSigner(const std::filesystem::path& keyFile) {
    if (!keyFile.empty())
        key_.reset(readKey(keyFile));
    if (!key_) {
        key_.reset(EVP_RSA_gen(2048));
        if (!key_) {
            Log::error("userpool: cannot make a signing key");
            return;
        }
        if (!keyFile.empty() && !writeKey(keyFile, key_.get()))
            Log::warning("userpool: cannot keep the signing key in " + keyFile.string() + ": " +
                         std::strerror(errno));
    }
    // The key id is a digest of the public key, so it changes exactly when the key does.
    unsigned char* der = nullptr;
    // With der null, OpenSSL allocates the buffer, which is why it is freed below.
    const int length = i2d_PUBKEY(key_.get(), &der);
    if (length > 0) {
        const auto digest = platform::srp::sha256(der, static_cast<std::size_t>(length));
        // 16 bytes of the digest encode to 24 characters, of which two are padding, so the id has
        // 22.
        keyId_ = base64Url(std::string(digest.begin(), digest.begin() + 16));
        OPENSSL_free(der);
    }
}

TokenSigner::~TokenSigner() = default;

std::string TokenSigner::base64Url(std::string_view bytes) {
    std::string text = platform::srp::base64Encode(platform::srp::Bytes(bytes.begin(), bytes.end()));
    while (!text.empty() && text.back() == '=')
        text.pop_back();
    for (char& c : text)
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    return text;
}

std::optional<std::string> TokenSigner::fromBase64Url(std::string_view text) {
    std::string standard(text);
    for (char& c : standard) {
        if (c == '+' || c == '/' || c == '=')
            return std::nullopt;
        c = c == '-' ? '+' : c == '_' ? '/' : c;
    }
    // Restores the padding that base64Url strips: "AQAB" needs none, "AQ" becomes "AQ==".
    while (standard.size() % 4 != 0)
        standard += '=';
    const auto bytes = platform::srp::base64Decode(standard);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::string TokenSigner::sign(const nlohmann::json& claims) const {
    if (!key_)
        return {};
    const nlohmann::json header = {{"kid", keyId_}, {"alg", "RS256"}};
    const std::string input = base64Url(header.dump()) + "." + base64Url(claims.dump());
    DigestContext d;
    std::size_t size = 0;
    // The first EVP_DigestSign call has no output buffer and only reports the room needed; the
    // second signs. A 2048-bit key gives 256 bytes.
    if (!d.ctx || EVP_DigestSignInit(d.ctx, nullptr, EVP_sha256(), nullptr, key_.get()) != 1 ||
        EVP_DigestSign(d.ctx, nullptr, &size, reinterpret_cast<const unsigned char*>(input.data()),
                       input.size()) != 1)
        return {};
    std::string signature(size, '\0');
    if (EVP_DigestSign(d.ctx, reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(input.data()), input.size()) != 1)
        return {};
    signature.resize(size);
    return input + "." + base64Url(signature);
}

std::optional<nlohmann::json> TokenSigner::verify(std::string_view token) const {
    if (!key_ || token.size() > 16384)
        return std::nullopt;
    // Exactly two dots are accepted. For "a.b.c" first is 1 and second is 3, so the claims are the
    // one character at 2 and the signed input is "a.b".
    const std::size_t first = token.find('.');
    const std::size_t second = first == std::string_view::npos ? first : token.find('.', first + 1);
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos)
        return std::nullopt;
    const auto header = fromBase64Url(token.substr(0, first));
    const auto claims = fromBase64Url(token.substr(first + 1, second - first - 1));
    const auto signature = fromBase64Url(token.substr(second + 1));
    if (!header || !claims || !signature)
        return std::nullopt;
    // Parsing without exceptions turns bad JSON into a discarded value, which is not an object and
    // so is refused.
    const auto headerJson = nlohmann::json::parse(*header, nullptr, false);
    // Compared as JSON values, so that a member of another kind ({"alg": 1}) is a mismatch, not a throw.
    if (!headerJson.is_object() || headerJson.value("alg", nlohmann::json()) != "RS256" ||
        headerJson.value("kid", nlohmann::json()) != keyId_)
        return std::nullopt;
    // The signature covers the received text itself, not JSON written out again, whose spacing or
    // member order might differ. The claims are parsed only once it has matched.
    const std::string_view input = token.substr(0, second);
    DigestContext d;
    if (!d.ctx || EVP_DigestVerifyInit(d.ctx, nullptr, EVP_sha256(), nullptr, key_.get()) != 1 ||
        EVP_DigestVerify(d.ctx, reinterpret_cast<const unsigned char*>(signature->data()), signature->size(),
                         reinterpret_cast<const unsigned char*>(input.data()), input.size()) != 1)
        return std::nullopt;
    auto claimsJson = nlohmann::json::parse(*claims, nullptr, false);
    if (!claimsJson.is_object())
        return std::nullopt;
    return claimsJson;
}

nlohmann::json TokenSigner::jwks() const {
    if (!key_)
        return {{"keys", nlohmann::json::array()}};
    return {{"keys",
             {{{"kty", "RSA"},
               {"alg", "RS256"},
               {"use", "sig"},
               {"kid", keyId_},
               {"n", base64Url(bigNumberBytes(key_.get(), OSSL_PKEY_PARAM_RSA_N))},
               {"e", base64Url(bigNumberBytes(key_.get(), OSSL_PKEY_PARAM_RSA_E))}}}}};
}

} // namespace tromo::devstack
