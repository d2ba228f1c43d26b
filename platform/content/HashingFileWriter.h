#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Result.h"

namespace tromo::platform {

// Writes a file from pieces as they arrive and works out its SHA-256 meanwhile, on a worker thread of
// its own. The worker reads what has been written straight from the file's pages in memory (mapped,
// not copied), so the thread that receives the pieces pays only for writing them: a download lands in
// the cache about as fast as a plain copy to disk would, and is checked the moment its last byte is in.
//
// The file is created with permissions 0600, since it lands in the user's own data folder.
class HashingFileWriter {
public:
    // Creates (or empties) `file` for writing.
    static Result<HashingFileWriter> create(const std::filesystem::path& file);

    HashingFileWriter(HashingFileWriter&&) noexcept;
    HashingFileWriter& operator=(HashingFileWriter&&) noexcept;
    // Closes the file without finishing the hash; the file stays as far as it was written.
    ~HashingFileWriter();

    // Appends the bytes with one write to the file. False when the disk refuses them (full, gone); the
    // file is then unusable and finish() reports it.
    bool write(std::string_view bytes);
    std::uint64_t written() const;
    // How far the worker has hashed; it catches up with written() soon after each write.
    std::uint64_t hashed() const;
    // Stops the worker, hashes what it has not got to yet, closes the file and gives the SHA-256 of
    // everything written, as 64 lower-case hexadecimal digits. Once only.
    Result<std::string> finish();

    struct State;

private:
    explicit HashingFileWriter(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace tromo::platform
