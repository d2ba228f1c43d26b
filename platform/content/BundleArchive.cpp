/*
 * Writes and reads bundle archives, single files that start with an index of paths and sizes
 * followed by the contents. Offsets are not stored: open() derives them by adding up the sizes in
 * index order, so pack() and write() must emit the contents in exactly the order of the index.
 * open() checks the index against the real file length and keeps only the table; read() opens the
 * file again for each request, so the file must stay unchanged while the archive is in use.
 */
#include "platform/content/BundleArchive.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/json/JsonFields.h"

namespace tromo::platform {

namespace {

// Checked before the index is allocated, so a damaged length field cannot ask for more than 64
// MiB.
constexpr std::uint32_t kMaxIndexBytes = 64u << 20;

std::string indexOf(const std::vector<std::pair<std::string, std::uint64_t>>& sizes) {
    nlohmann::json files = nlohmann::json::array();
    for (const auto& [path, size] : sizes) files.push_back({{"path", path}, {"size", size}});
    return nlohmann::json{{"files", files}}.dump();
}

std::string header(const std::string& index) {
    std::string out(BundleArchive::kMagic);
    const auto length = static_cast<std::uint32_t>(index.size());
    // Lowest byte first, whatever the machine's byte order: a length of 300 is written as 2C 01 00
    // 00, which open() adds up again as 44 + 256.
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((length >> shift) & 0xFF);
    return out + index;
}

} // namespace

std::string BundleArchive::pack(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<std::pair<std::string, std::uint64_t>> sizes;
    for (const auto& [path, bytes] : files) sizes.emplace_back(path, bytes.size());
    std::string out = header(indexOf(sizes));
    for (const auto& file : files) out += file.second;
    return out;
}

bool BundleArchive::write(const std::filesystem::path& out,
                          const std::vector<std::pair<std::string, std::filesystem::path>>& files,
                          std::string& error) {
    // Sizes are taken before anything is written because the index comes first in the file.
    std::vector<std::pair<std::string, std::uint64_t>> sizes;
    for (const auto& [path, source] : files) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(source, ec);
        if (ec) {
            error = "cannot read " + source.string();
            return false;
        }
        sizes.emplace_back(path, size);
    }
    // Next to `out`, so the rename at the end stays in one directory.
    std::filesystem::path temporary = out;
    temporary += ".part";
    {
        std::ofstream o(temporary, std::ios::binary | std::ios::trunc);
        if (!o) {
            error = "cannot write " + temporary.string();
            return false;
        }
        const std::string head = header(indexOf(sizes));
        o.write(head.data(), static_cast<std::streamsize>(head.size()));
        for (std::size_t i = 0; i < files.size() && o; ++i) {
            std::ifstream in(files[i].second, std::ios::binary);
            // Streaming an empty file would mark the output as failed.
            if (sizes[i].second > 0) o << in.rdbuf();
            std::error_code sizeError;
            if (!in || std::filesystem::file_size(files[i].second, sizeError) != sizes[i].second ||
                sizeError) {
                error = files[i].second.string() + " changed while it was packed";
                // Marking the stream as failed ends the loop and leads to the same cleanup as a
                // write error, where the message set here is kept.
                o.setstate(std::ios::failbit);
            }
        }
        o.flush();
        if (!o) {
            if (error.empty()) error = "cannot write " + temporary.string();
            // Closed before the removal, as Windows does not normally delete a file that is still
            // open.
            o.close();
            std::filesystem::remove(temporary);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, out, ec);
    if (ec) {
        error = "cannot rename " + temporary.string() + ": " + ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

Result<BundleArchive> BundleArchive::open(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return Error::notFound("cannot read " + file.string());
    }
    std::error_code ec;
    const std::uint64_t total = std::filesystem::file_size(file, ec);
    char head[12];
    if (ec || total < sizeof head || !in.read(head, sizeof head) || std::string_view(head, 8) != kMagic) {
        return Error::badData(file.filename().string() + " is not a bundle archive");
    }
    std::uint32_t indexLength = 0;
    for (int i = 0; i < 4; ++i)
        indexLength |= static_cast<std::uint32_t>(static_cast<unsigned char>(head[8 + i])) << (8 * i);
    if (indexLength > kMaxIndexBytes || sizeof head + indexLength > total) {
        return Error::badData(file.filename().string() + " has a broken index");
    }
    std::string indexText(indexLength, '\0');
    in.read(indexText.data(), indexLength);
    const auto parsed = parseDocument(indexText, file.filename().string());
    // A parse failure becomes a null value, so the one check below covers it together with a short
    // read and a wrong shape.
    const nlohmann::json index = parsed.ok() ? parsed.value() : nlohmann::json();
    if (!in || !index.is_object() || !index.contains("files") || !index["files"].is_array()) {
        return Error::badData(file.filename().string() + " has a broken index");
    }
    BundleArchive archive;
    archive.file_ = file;
    std::uint64_t offset = sizeof head + indexLength;
    for (const auto& f : index["files"]) {
        if (!f.is_object() || !f.contains("path") || !f["path"].is_string() || !f.contains("size") ||
            !f["size"].is_number_unsigned()) {
            return Error::badData(file.filename().string() + " has a broken index entry");
        }
        const auto size = f["size"].get<std::uint64_t>();
        // `offset` never exceeds `total`, so the subtraction cannot wrap, while offset + size
        // could for a huge size. With a total of 75 and files of 3 and 5 bytes starting at 67, the
        // offsets are 67 and 70 and the end is 75, which the check after the loop requires.
        if (size > total - offset) {
            return Error::badData(file.filename().string() + " is shorter than its index says");
        }
        archive.files_.push_back({f["path"].get<std::string>(), offset, size});
        offset += size;
    }
    if (offset != total) {
        return Error::badData(file.filename().string() + " is longer than its index says");
    }
    return archive;
}

// The first match wins if a path is listed twice. The pointer goes into files_, so it must not be
// used after this archive is gone.
const BundleArchive::File* BundleArchive::find(std::string_view path) const {
    for (const auto& f : files_) {
        if (f.path == path) return &f;
    }
    return nullptr;
}

Result<std::string> BundleArchive::read(std::string_view path) const {
    const File* f = find(path);
    if (!f) {
        return Error::badData(file_.filename().string() + " holds no " + std::string(path));
    }
    std::ifstream in(file_, std::ios::binary);
    // An entry of size 0 reads no bytes and gives an empty string, not an error.
    std::string bytes(f->size, '\0');
    in.seekg(static_cast<std::streamoff>(f->offset));
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(f->size))) {
        return Error::badData("cannot read " + std::string(path) + " from " + file_.filename().string());
    }
    return bytes;
}

} // namespace tromo::platform
