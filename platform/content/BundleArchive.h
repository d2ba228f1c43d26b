#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Result.h"

namespace tromo::platform {

// The file of a remote bundle: the content files of its entries in one archive.
//
//   "TROMOBDL" | index length (4 bytes, little-endian) | index: {"files": [{"path": "...", "size": N}]}
//   | the files' bytes, one after the other in index order
//
// An archive is well formed only when its length is exactly what the index adds up to.
class BundleArchive {
public:
    struct File {
        std::string path;
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
    };

    static constexpr std::string_view kMagic = "TROMOBDL";

    // Builds an archive in memory from (path in the bundle, bytes) pairs.
    static std::string pack(const std::vector<std::pair<std::string, std::string>>& files);
    // Writes an archive of (path in the bundle, source file) pairs to `out`, under a temporary name
    // first, so that a failed write never leaves a partial archive. False with the reason otherwise.
    static bool write(const std::filesystem::path& out,
                      const std::vector<std::pair<std::string, std::filesystem::path>>& files,
                      std::string& error);

    // Reads the index of the archive at `file`; fails with the reason when it is not well formed.
    static Result<BundleArchive> open(const std::filesystem::path& file);

    const std::vector<File>& files() const { return files_; }
    const File* find(std::string_view path) const;
    // The bytes of one file of the archive.
    Result<std::string> read(std::string_view path) const;

private:
    std::filesystem::path file_;
    std::vector<File> files_;
};

} // namespace tromo::platform
