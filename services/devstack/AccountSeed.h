#pragma once

#include <string>

namespace tromo::devstack {

class Devstack;

// An account for someone trying the app on a fresh devstack: signed up and confirmed through the user
// pool's own protocol (so the pool keeps only its password verifier), given its public name, and made the
// owner of a tile of each of the first `tiles` printed designs.
struct SeedAccount {
    std::string email;
    std::string password;
    std::string publicName;
    int tiles = 4;
};

// False, with the reason (never the password), when the pool refuses the account or a module is missing.
bool seedAccount(const Devstack& devstack, const SeedAccount& account, std::string& error);

} // namespace tromo::devstack
