/*
 * Wraps OpenSSL's EVP digest interface to turn bytes into SHA-256 text. The context is ready from
 * construction, update feeds it piece by piece and finish reads it out; of and ofFile run that
 * sequence on an object of their own.
 */
#include "platform/content/Sha256.h"

#include <fstream>
#include <vector>

#include <openssl/evp.h>

#include "platform/engine/Hex.h"

namespace tromo::platform {

struct Sha256::State {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    State() { EVP_DigestInit_ex(context, EVP_sha256(), nullptr); }
    ~State() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {}
Sha256::~Sha256() = default;
// Moving takes the state along, so a moved-from object may only be assigned to or destroyed.
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::update(std::string_view bytes) {
    EVP_DigestUpdate(state_->context, bytes.data(), bytes.size());
}

std::string Sha256::finish() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(state_->context, digest, &length);
    // Starts the context again, since a finalised one takes no more data.
    EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr);
    return toHex(digest, length);
}

std::string Sha256::of(std::string_view bytes) {
    Sha256 hash;
    hash.update(bytes);
    return hash.finish();
}

std::optional<std::string> Sha256::ofFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    Sha256 hash;
    std::vector<char> buffer(1 << 20);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last read is usually short; gcount keeps stale buffer bytes out of the hash.
        hash.update(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
    }
    // Reaching the end sets only eof and fail, so bad means a real read error.
    if (in.bad()) return std::nullopt;
    return hash.finish();
}

bool Sha256::isDigest(std::string_view text) {
    if (text.size() != 64) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

} // namespace tromo::platform
