/*
 * Keeps secret strings in an in-memory map and mirrors that map, as one encrypted JSON object, in
 * a single file. The constructor settles the key first, from the keeper or the key file, and only
 * then decrypts the sealed file into the map; reads are answered from the map alone. A change goes
 * into the map first and then re-encrypts and replaces the whole file, so the map is ahead of the
 * disk when a write fails. sealed_ is set once, in the constructor, and decides whether anything
 * is written at all.
 */
#include "platform/store/SealedSecureStore.h"

#include "platform/engine/Log.h"
#include "platform/store/PrivateFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tromo::platform {

namespace {

// Serves as both the file's first four bytes and the associated data of the encryption, so
// changing it makes every existing sealed file unreadable.
constexpr std::string_view kMagic = "TSS1";
constexpr std::size_t kKeyBytes = 32;
// Twelve bytes is the default nonce length of GCM in OpenSSL, which is why neither seal() nor
// unseal() sets a length.
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;

// Text whose bytes are wiped when it goes, for plaintext that holds the secrets.
struct Wiped {
    std::string text;
    // A plain memset just before the string is freed could be optimised away; OPENSSL_cleanse is
    // not.
    ~Wiped() { OPENSSL_cleanse(text.data(), text.size()); }
};

// Owns one OpenSSL context for a single seal or unseal. ctx is null when allocation fails, so
// users check it first; freeing null does nothing. Copying is deleted because two owners would
// free the same context.
struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
    CipherContext() = default;
    CipherContext(const CipherContext&) = delete;
    CipherContext& operator=(const CipherContext&) = delete;
};

// Closes its descriptor on every way out of a scope. A failed open may be stored as it is, since a
// negative fd is not closed.
struct FileDescriptor {
    int fd = -1;
    explicit FileDescriptor(int f) : fd(f) {}
    ~FileDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
};

// write() may take fewer bytes than asked, so the loop moves on by what was taken: of 34 bytes
// with 20 written, the next round offers the last 14. A signal only repeats the call. A result of
// zero counts as failure, or the loop might never end.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Appends to out without clearing it, so callers pass an empty string. On failure, out keeps
// whatever was read before the error.
bool readAll(int fd, std::string& out) {
    char buffer[4096];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        out.append(buffer, static_cast<std::size_t>(got));
    }
}

// Makes a created, renamed or removed name in the folder last through a crash; syncing the file
// itself covers only its contents. It is a best effort, and callers are not told of a failure.
void syncFolder(const std::filesystem::path& folder) {
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd >= 0)
        ::fsync(dir.fd);
}

// Reads errno, so it has to be called before another system call can overwrite it.
std::string reason() {
    return std::strerror(errno);
}

// nonce | ciphertext | tag, sealed under the key with the header as associated data.
bool seal(const std::string& key, const std::string& plaintext, std::string& out) {
    CipherContext c;
    // Drawn anew for every seal: under GCM, using a nonce twice with one key breaks both secrecy
    // and the tag.
    unsigned char nonce[kNonceBytes];
    if (!c.ctx || RAND_bytes(nonce, sizeof nonce) != 1)
        return false;
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    int length = 0;
    // The tag is written straight behind the ciphertext, so the buffer has room for both. Sealing
    // the two bytes of "{}" needs 18 here and gives a file of 4 + 12 + 2 + 16 = 34 bytes.
    std::string cipher(plaintext.size() + kTagBytes, '\0');
    auto* cipherBytes = reinterpret_cast<unsigned char*>(cipher.data());
    // The order is fixed: cipher, then key and nonce, then associated data, then plaintext. A null
    // output pointer marks the header as associated data, which is authenticated but not
    // encrypted.
    if (EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, k, nonce) != 1 ||
        EVP_EncryptUpdate(c.ctx, nullptr, &length, reinterpret_cast<const unsigned char*>(kMagic.data()),
                          static_cast<int>(kMagic.size())) != 1 ||
        EVP_EncryptUpdate(c.ctx, cipherBytes, &length,
                          reinterpret_cast<const unsigned char*>(plaintext.data()),
                          static_cast<int>(plaintext.size())) != 1)
        return false;
    // length now holds the count from the plaintext update alone, because that call overwrote the
    // one from the header.
    int total = length;
    if (EVP_EncryptFinal_ex(c.ctx, cipherBytes + total, &length) != 1)
        return false;
    total += length;
    // The tag exists only after the final call has succeeded.
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes), cipherBytes + total) !=
        1)
        return false;
    cipher.resize(static_cast<std::size_t>(total) + kTagBytes);
    out.assign(kMagic);
    out.append(reinterpret_cast<const char*>(nonce), sizeof nonce);
    out += cipher;
    return true;
}

// Takes apart what seal() put together. True means the tag matched, so the plaintext is exactly
// what was sealed under this key.
bool unseal(const std::string& key, const std::string& file, std::string& plaintext) {
    // The size check must precede the subtraction below, which is unsigned and would wrap for a
    // file under 4 + 12 + 16 = 32 bytes. A file of exactly 32 bytes passes with an empty
    // ciphertext.
    if (file.size() < kMagic.size() + kNonceBytes + kTagBytes || file.compare(0, kMagic.size(), kMagic) != 0)
        return false;
    const auto* nonce = reinterpret_cast<const unsigned char*>(file.data() + kMagic.size());
    const auto* cipher = nonce + kNonceBytes;
    const std::size_t cipherSize = file.size() - kMagic.size() - kNonceBytes - kTagBytes;
    std::string tag = file.substr(file.size() - kTagBytes);
    CipherContext c;
    if (!c.ctx)
        return false;
    int length = 0;
    plaintext.assign(cipherSize, '\0');
    auto* plainBytes = reinterpret_cast<unsigned char*>(plaintext.data());
    // The same sequence as in seal(), with the expected tag handed over before the final call that
    // compares it.
    if (EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                           nonce) != 1 ||
        EVP_DecryptUpdate(c.ctx, nullptr, &length, reinterpret_cast<const unsigned char*>(kMagic.data()),
                          static_cast<int>(kMagic.size())) != 1 ||
        EVP_DecryptUpdate(c.ctx, plainBytes, &length, cipher, static_cast<int>(cipherSize)) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes), tag.data()) != 1)
        return false;
    int total = length;
    // The tag check: a file that was changed, or sealed under another key, fails here.
    if (EVP_DecryptFinal_ex(c.ctx, plainBytes + total, &length) != 1) {
        // GCM hands out decrypted bytes before the tag is checked, so they must not reach the
        // caller when the check fails.
        OPENSSL_cleanse(plaintext.data(), plaintext.size());
        plaintext.clear();
        return false;
    }
    plaintext.resize(static_cast<std::size_t>(total + length));
    return true;
}

} // namespace

SealedSecureStore::SealedSecureStore(const std::filesystem::path& folder,
                                     std::unique_ptr<SealingKeyStore> keeper)
    : sealedFile_(folder / "secure-store.sealed"), keyFile_(folder / "secure-store.key"),
      keeper_(std::move(keeper)) {
    // The folder comes before the key because the key file may have to be made in it. A failure
    // here is only logged; the steps that need the folder then report their own.
    if (const auto made = makePrivateFolder(folder); !made.ok())
        Log::error("secure store: " + made.error().describe());
    sealed_ = loadKey();
    if (sealed_) {
        // Written 0600 from the start; one that an older build or a copy left open is tightened.
        if (const auto tightened = tightenFile(sealedFile_); !tightened.ok())
            Log::warning("secure store: " + tightened.error().describe());
        load();
    } else {
        Log::error("secure store: without its key, secrets are kept in memory for this run only");
    }
}

SealedSecureStore::~SealedSecureStore() {
    forget();
}

// Wipes before clearing, since clear() and freeing leave the old bytes in memory.
void SealedSecureStore::forget() {
    OPENSSL_cleanse(key_.data(), key_.size());
    key_.clear();
    for (auto& [name, value] : values_)
        OPENSSL_cleanse(value.data(), value.size());
    values_.clear();
}

// A keeper that fails at any stage leaves key_ and keySource_ untouched, so the key file can be
// tried as if there were no keeper. When both fail, key_ stays empty and keySource_ stays None.
bool SealedSecureStore::loadKey() {
    if (keeper_ && loadKeyFromKeeper())
        return true;
    return loadKeyFromFile();
}

bool SealedSecureStore::loadKeyFromKeeper() {
    const std::string where = keeper_->name();
    Result<std::string> kept = keeper_->loadKey();
    // NotFound is not a failure here: it means the keeper works but has no key yet, and the code
    // below gives it one.
    if (!kept.ok() && kept.error().kind != Error::Kind::NotFound) {
        Log::warning("secure store: " + kept.error().describe() + "; the key file serves");
        return false;
    }
    Wiped fileKey;
    const bool haveFileKey = readKeyFile(fileKey.text) == KeyFileRead::Read;
    Wiped key;
    if (kept.ok()) {
        key.text = std::move(kept.value());
        if (key.text.size() != kKeyBytes) {
            Log::warning("secure store: " + where + " keeps a damaged sealing key; it is replaced");
            OPENSSL_cleanse(key.text.data(), key.text.size());
            key.text.clear();
        }
    }
    // The keeper's key goes first; but a run without the keeper may have sealed the file under the key
    // file's key since, and then that one is the key in use.
    const bool fileKeyInUse =
        haveFileKey && (key.text.empty() || (fileKey.text != key.text && !sealedFileOpensWith(key.text) &&
                                             sealedFileOpensWith(fileKey.text)));
    if (key.text.empty() || fileKeyInUse) {
        // The keeper is given the file's key when there is one, so existing secrets stay readable;
        // a new key is drawn only when neither source gave one.
        const bool fresh = !haveFileKey;
        if (fresh) {
            key.text.assign(kKeyBytes, '\0');
            if (RAND_bytes(reinterpret_cast<unsigned char*>(key.text.data()), static_cast<int>(kKeyBytes)) !=
                1) {
                Log::error("secure store: no random bytes for a sealing key");
                return false;
            }
        } else {
            key.text = fileKey.text;
        }
        // Must succeed before the key file is removed below, or the only copy of the key could be
        // lost. On failure a newly drawn key is dropped unused.
        if (const auto stored = keeper_->storeKey(key.text); !stored.ok()) {
            Log::warning("secure store: " + stored.error().describe() + "; the key file serves");
            return false;
        }
        // Anything sealed earlier was sealed under some other key and cannot open with a key drawn
        // just now.
        if (fresh)
            removeOrphanedSealedFile();
    }
    if (haveFileKey) {
        // The key no longer needs to lie on disk.
        removeKeyFile();
        Log::info("secure store: the sealing key moved from its key file to " + where);
    }
    // Set only at the end, so every earlier return of false leaves the store without a half-chosen
    // key.
    key_ = key.text;
    keySource_ = KeySource::Keeper;
    return true;
}

bool SealedSecureStore::loadKeyFromFile() {
    // The second round serves one case: the file is missing, another run creates it before
    // makeKeyFile() does, and the next read finds it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Wiped key;
        switch (readKeyFile(key.text)) {
        case KeyFileRead::Read:
            key_ = key.text;
            keySource_ = KeySource::KeyFile;
            return true;
        // An existing key file that cannot be used is never replaced here, because the sealed file
        // may depend on it.
        case KeyFileRead::Unusable:
            return false;
        // Leaves only the switch and goes on to make the file.
        case KeyFileRead::Missing:
            break;
        }
        switch (makeKeyFile(key.text)) {
        case KeyFileMade::Made:
            key_ = key.text;
            keySource_ = KeySource::KeyFile;
            removeOrphanedSealedFile();
            return true;
        case KeyFileMade::Exists:
            // Another run made it a moment ago; read that one.
            continue;
        case KeyFileMade::Failed:
            return false;
        }
    }
    return false;
}

SealedSecureStore::KeyFileRead SealedSecureStore::readKeyFile(std::string& key) const {
    // O_NOFOLLOW makes the open fail on a symbolic link, which then counts as Unusable rather than
    // Missing.
    FileDescriptor in(::open(keyFile_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (in.fd < 0) {
        if (errno == ENOENT)
            return KeyFileRead::Missing;
        Log::error("secure store: cannot open the key file " + keyFile_.string() + ": " + reason());
        return KeyFileRead::Unusable;
    }
    struct stat info {};
    // Checks the opened descriptor, not the path, so the file that is checked is the same one that
    // is read below.
    if (::fstat(in.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        Log::error("secure store: the key file " + keyFile_.string() + " is not a file of this user");
        return KeyFileRead::Unusable;
    }
    // The mask covers the group and other bits: 0644 leaves 044 and is tightened, 0600 leaves 0
    // and passes.
    if ((info.st_mode & 077) != 0) {
        // Someone loosened it; the key may have been read, but a tighter mode is still better.
        Log::warning("secure store: the key file was open to other users; it is now readable only by "
                     "its owner");
        if (::fchmod(in.fd, S_IRUSR | S_IWUSR) != 0) {
            Log::error("secure store: cannot tighten the key file: " + reason());
            return KeyFileRead::Unusable;
        }
    }
    if (!readAll(in.fd, key) || key.size() != kKeyBytes) {
        OPENSSL_cleanse(key.data(), key.size());
        key.clear();
        Log::error("secure store: the key file " + keyFile_.string() + " is damaged");
        return KeyFileRead::Unusable;
    }
    return KeyFileRead::Read;
}

SealedSecureStore::KeyFileMade SealedSecureStore::makeKeyFile(std::string& key) const {
    // O_EXCL, so that two runs starting together never write two keys.
    FileDescriptor out(
        ::open(keyFile_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (out.fd < 0) {
        if (errno == EEXIST)
            return KeyFileMade::Exists;
        Log::error("secure store: cannot make the key file " + keyFile_.string() + ": " + reason());
        return KeyFileMade::Failed;
    }
    key.assign(kKeyBytes, '\0');
    // The key must be on disk before anything is sealed under it, or a crash could leave a sealed
    // file with no key.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), static_cast<int>(key.size())) != 1 ||
        !writeAll(out.fd, key.data(), key.size()) || ::fsync(out.fd) != 0) {
        OPENSSL_cleanse(key.data(), key.size());
        key.clear();
        // The unlink that follows keeps a partly written file from being read as a damaged key on
        // the next run.
        Log::error("secure store: cannot write the key file " + keyFile_.string());
        ::unlink(keyFile_.c_str());
        return KeyFileMade::Failed;
    }
    syncFolder(keyFile_.parent_path());
    return KeyFileMade::Made;
}

bool SealedSecureStore::sealedFileOpensWith(const std::string& key) const {
    FileDescriptor in(::open(sealedFile_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    // A missing file counts as opening with any key, since it holds nothing to lose. Any other
    // failure to open counts as no.
    if (in.fd < 0)
        return errno == ENOENT;
    std::string file;
    Wiped plain;
    return readAll(in.fd, file) && unseal(key, file, plain.text);
}

void SealedSecureStore::removeKeyFile() const {
    if (::unlink(keyFile_.c_str()) != 0 && errno != ENOENT)
        Log::warning("secure store: cannot remove the key file " + keyFile_.string() + ": " + reason());
    syncFolder(keyFile_.parent_path());
}

void SealedSecureStore::removeOrphanedSealedFile() const {
    std::error_code ec;
    // remove() returns false for a file that was not there, so the warning appears only when
    // something was really deleted.
    if (std::filesystem::remove(sealedFile_, ec))
        Log::warning("secure store: a sealed file without its key was removed");
}

void SealedSecureStore::load() {
    FileDescriptor in(::open(sealedFile_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (in.fd < 0) {
        if (errno != ENOENT)
            Log::error("secure store: cannot open " + sealedFile_.string() + ": " + reason());
        return;
    }
    std::string file;
    Wiped plain;
    if (!readAll(in.fd, file) || !unseal(key_, file, plain.text)) {
        Log::error("secure store: " + sealedFile_.string() +
                   " does not open with its key; it reads as empty");
        return;
    }
    // With exceptions turned off, bad JSON gives a discarded value, which is not an object and
    // ends in the branch below.
    const auto data = nlohmann::json::parse(plain.text, nullptr, false);
    if (!data.is_object()) {
        Log::error("secure store: " + sealedFile_.string() + " holds no values; it reads as empty");
        return;
    }
    for (const auto& [name, value] : data.items()) {
        if (value.is_string())
            values_[name] = value.get<std::string>();
    }
}

void SealedSecureStore::save() {
    // Without a key the change stays in the map, and nothing is written to disk unencrypted.
    if (!sealed_)
        return;
    Wiped plain;
    {
        nlohmann::json data = nlohmann::json::object();
        for (const auto& [name, value] : values_)
            data[name] = value;
        plain.text = data.dump();
        // The JSON object holds copies of the values; they go with it, but its buffers are not wiped.
    }
    std::string file;
    if (!seal(key_, plain.text, file)) {
        Log::error("secure store: sealing failed; the change is kept in memory only");
        return;
    }
    // The new file is built beside the old one, as secure-store.sealed.part, so that the rename
    // stays within one file system. A leftover from an interrupted run is unlinked first, because
    // O_EXCL would refuse to open over it.
    std::filesystem::path temporary = sealedFile_;
    temporary += ".part";
    ::unlink(temporary.c_str());
    FileDescriptor out(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    // The contents are synced before the rename; otherwise a crash could leave the final name on
    // an incomplete file. Until the rename succeeds, the previous sealed file is untouched.
    if (out.fd < 0 || !writeAll(out.fd, file.data(), file.size()) || ::fsync(out.fd) != 0) {
        Log::error("secure store: cannot write " + temporary.string() +
                   "; the change is kept in memory only");
        ::unlink(temporary.c_str());
        return;
    }
    if (::rename(temporary.c_str(), sealedFile_.c_str()) != 0) {
        Log::error("secure store: cannot replace " + sealedFile_.string() + ": " + reason());
        ::unlink(temporary.c_str());
        return;
    }
    syncFolder(sealedFile_.parent_path());
}

std::string SealedSecureStore::get(std::string_view key) const {
    const auto it = values_.find(key);
    // A missing key and a stored empty value both read as an empty string.
    return it == values_.end() ? std::string() : it->second;
}

void SealedSecureStore::set(std::string_view key, std::string_view value) {
    auto& slot = values_[std::string(key)];
    // Wiped before the assignment, which may free the old buffer or overwrite only part of it. A
    // new slot is empty, so nothing is wiped.
    OPENSSL_cleanse(slot.data(), slot.size());
    slot = value;
    save();
}

void SealedSecureStore::remove(std::string_view key) {
    const auto it = values_.find(key);
    // Nothing changed, so the file is not rewritten.
    if (it == values_.end())
        return;
    OPENSSL_cleanse(it->second.data(), it->second.size());
    values_.erase(it);
    save();
}

} // namespace tromo::platform
