#pragma once

#include "platform/store/SecureStore.h"

#include <filesystem>
#include <map>
#include <string>

namespace tromo::platform {

// Secrets sealed at rest: every value lives in one file encrypted with AES-256-GCM (a fresh nonce on
// every write, the header as associated data), under a 256-bit key kept in a file of its own that only
// the user may read (mode 0600, created exclusively, never followed through a symbolic link). Writes
// replace the sealed file atomically.
//
// Failures never escape. A key that cannot be read or made is one error line, after which the store
// keeps its values in memory for the run only (isSealed() tells). A sealed file that does not open with
// the key (damaged, or sealed with another key) is one error line and reads as empty; the next write
// replaces it. Lines name files and reasons, never values.
class SealedSecureStore final : public SecureStore {
public:
    // The files `secure-store.sealed` and `secure-store.key` in the folder, which is made when missing.
    explicit SealedSecureStore(const std::filesystem::path& folder);
    ~SealedSecureStore() override;
    SealedSecureStore(const SealedSecureStore&) = delete;
    SealedSecureStore& operator=(const SealedSecureStore&) = delete;

    bool isSealed() const { return sealed_; }
    const std::filesystem::path& sealedFile() const { return sealedFile_; }
    const std::filesystem::path& keyFile() const { return keyFile_; }

    std::string get(std::string_view key) const override;
    void set(std::string_view key, std::string_view value) override;
    void remove(std::string_view key) override;

private:
    bool loadKey();
    void load();
    void save();
    void forget();

    std::filesystem::path sealedFile_;
    std::filesystem::path keyFile_;
    std::string key_; // 32 bytes
    bool sealed_ = false;
    std::map<std::string, std::string, std::less<>> values_;
};

} // namespace tromo::platform
