#pragma once

#include "platform/engine/Operation.h"
#include "platform/engine/Result.h"

#include <filesystem>

namespace tromo::platform {

// The user's data is the user's alone: its folder is open to its owner only (0700) and so is every file
// that holds preferences or secrets (0600), whatever the process's umask. Nothing here logs; callers say
// what a failure means for them.

// Makes the folder, with its missing parents (those keep the usual mode), and leaves it readable,
// writable and searchable by its owner only; a looser folder is tightened. An error when it cannot be
// made or is not a folder of this user.
Result<Done> makePrivateFolder(const std::filesystem::path& folder);

// Makes the file empty when it is missing, readable and writable by its owner only; an existing regular
// file of this user that is open to others is tightened. Anything else (a symbolic link, a folder,
// another user's file) is left alone and is an error.
Result<Done> makePrivateFile(const std::filesystem::path& file);

// Tightens the file as makePrivateFile does when it exists; a missing file is no error.
Result<Done> tightenFile(const std::filesystem::path& file);

} // namespace tromo::platform
