#pragma once

#include "platform/store/SealingKeyStore.h"
#include "platform/store/SecureStore.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace tromo::platform {

// Secrets sealed at rest: every value lives in one file encrypted with AES-256-GCM (a fresh nonce on
// every write, the header as associated data), under a 256-bit key. The key lives with a key keeper when
// one is given and answers (the desktop's Secret Service); otherwise in a file of its own that only the
// user may read (mode 0600, created exclusively, never followed through a symbolic link). A key file
// left from runs without a keeper moves into the keeper, and the file goes. Writes replace the sealed
// file atomically; the folder is open to its owner only (0700).
//
// Failures never escape. A key that cannot be read or made is one error line, after which the store
// keeps its values in memory for the run only (isSealed() tells). A sealed file that does not open with
// the key (damaged, or sealed with another key) is one error line and reads as empty; the next write
// replaces it. Lines name files and reasons, never values.
class SealedSecureStore final : public SecureStore {
public:
    // Where the key came from.
    enum class KeySource { Keeper, KeyFile, None };

    // The files `secure-store.sealed` and `secure-store.key` in the folder, which is made when missing.
    // Without a keeper, or while it cannot be asked, the key file serves.
    explicit SealedSecureStore(const std::filesystem::path& folder,
                               std::unique_ptr<SealingKeyStore> keeper = nullptr);
    ~SealedSecureStore() override;
    SealedSecureStore(const SealedSecureStore&) = delete;
    SealedSecureStore& operator=(const SealedSecureStore&) = delete;

    bool isSealed() const { return sealed_; }
    KeySource keySource() const { return keySource_; }
    const std::filesystem::path& sealedFile() const { return sealedFile_; }
    const std::filesystem::path& keyFile() const { return keyFile_; }

    std::string get(std::string_view key) const override;
    void set(std::string_view key, std::string_view value) override;
    void remove(std::string_view key) override;

private:
    enum class KeyFileRead { Read, Missing, Unusable };
    enum class KeyFileMade { Made, Exists, Failed };

    bool loadKey();
    // True when the key now comes from the keeper.
    bool loadKeyFromKeeper();
    // The key file's key, made anew when there is none.
    bool loadKeyFromFile();
    KeyFileRead readKeyFile(std::string& key) const;
    KeyFileMade makeKeyFile(std::string& key) const;
    // Whether the sealed file is missing, or opens with the key.
    bool sealedFileOpensWith(const std::string& key) const;
    void removeKeyFile() const;
    // A sealed file that no key at hand opens is of no use to anyone.
    void removeOrphanedSealedFile() const;
    void load();
    void save();
    void forget();

    std::filesystem::path sealedFile_;
    std::filesystem::path keyFile_;
    std::unique_ptr<SealingKeyStore> keeper_;
    std::string key_; // 32 bytes
    bool sealed_ = false;
    KeySource keySource_ = KeySource::None;
    std::map<std::string, std::string, std::less<>> values_;
};

} // namespace tromo::platform
