#pragma once

#include "platform/engine/Operation.h"
#include "platform/engine/Result.h"

#include <string>
#include <string_view>

namespace tromo::platform {

// Somewhere safer than a file beside it to keep the 256-bit key that seals the secure store: the
// desktop's Secret Service, or a test double.
class SealingKeyStore {
public:
    virtual ~SealingKeyStore() = default;
    // Where the key lives, for the log ("the Secret Service").
    virtual std::string name() const = 0;
    // The key kept for the store; an error of kind NotFound when none is kept yet, of another kind when
    // the keeper cannot be asked or refuses (a locked keyring, a hung service). Messages name no key.
    virtual Result<std::string> loadKey() = 0;
    // Keeps the key, replacing the one kept before.
    virtual Result<Done> storeKey(std::string_view key) = 0;
};

} // namespace tromo::platform
