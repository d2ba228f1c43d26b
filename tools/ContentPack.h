#pragma once

#include <filesystem>
#include <string>

namespace tromo::tools {

enum class PackMode { Write, Check };

// Builds a content folder's remote bundles from its files and brings its catalogue up to date: each
// remote bundle's archive is packed from the files of its entries (in catalogue order), and its size
// and SHA-256 go into catalog.json. Check mode changes nothing and says what is out of date.
//
// True when the folder is (Write: now) up to date; `report` says what was done or what is wrong.
bool buildContentPack(const std::filesystem::path& contentDir, PackMode mode, std::string& report);

} // namespace tromo::tools
