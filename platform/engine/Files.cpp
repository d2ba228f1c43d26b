/*
 * Reads a whole file into memory and reports failure as an Error value.
 */
#include "platform/engine/Files.h"

#include <fstream>
#include <system_error>

namespace tromo::platform {

Result<std::string> readFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return Error::of(Error::Kind::NotFound, "no file " + path.string());
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    // The last read comes up short and fails, yet gcount still counts its bytes: 100 KB arrives as
    // 65536, then 36864.
    char block[64 * 1024];
    while (in.read(block, sizeof block) || in.gcount() > 0) bytes.append(block, static_cast<std::size_t>(in.gcount()));
    // A file that did not open never reaches eof, so it ends here too.
    if (in.bad() || !in.eof())
        return Error::of(Error::Kind::Client, "cannot read " + path.string());
    return bytes;
}

} // namespace tromo::platform
