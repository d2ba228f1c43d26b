#pragma once

#include "platform/store/SealingKeyStore.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace tromo::platform {

// The sealing key in the desktop's Secret Service (GNOME Keyring, KWallet and the like, through
// libsecret), under a schema of this app's own with the store's folder as the one attribute, so that
// each data folder has its key. The key is kept as hexadecimal text, the form every keyring holds.
class SecretServiceKeyStore final : public SealingKeyStore {
public:
    // The Secret Service of this login session, for the store in `folder`; none when there is no session
    // bus, or nothing on it provides the service or can be started to. That is the case on headless
    // machines and in CI, and it is told at once: no waiting, no warnings.
    static std::unique_ptr<SecretServiceKeyStore> connect(const std::filesystem::path& folder);

    std::string name() const override { return "the Secret Service"; }
    Result<std::string> loadKey() override;
    Result<Done> storeKey(std::string_view key) override;

    // How long one call may take before it is given up: a service that hangs, or a prompt to unlock the
    // keyring that nobody answers, then leaves the key file to serve.
    static constexpr std::chrono::milliseconds kCallLimit{4000};

    // The key of the store in `folder` (an absolute path); connect() says whether there is a service.
    explicit SecretServiceKeyStore(std::string folder) : folder_(std::move(folder)) {}

private:
    std::string folder_;
};

} // namespace tromo::platform
