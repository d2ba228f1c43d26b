/*
 * Serves a catalogue, its hash and bundle files out of one folder over HTTP. Every route resolves
 * its file through fileInside before opening or hashing it, and bundle names must pass isPlainName
 * first. Catalogue and bundles then share serveFile, which streams in chunks; only bundles are
 * counted, cut off or slowed. Those settings are atomics, because tests change them while server
 * threads read them.
 */
#include "services/contenthost/ContentHostModule.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <httplib.h>

#include "platform/content/Sha256.h"

namespace tromo::devstack {

namespace {

// The most that one provider call reads and buffers: a 600 KiB file goes out as 256, 256 and 88
// KiB.
constexpr std::size_t kChunkBytes = 256 * 1024;

bool isPlainName(const std::string& name) {
    // Refusing a leading dot rules out "." and ".." as well as hidden files.
    if (name.empty() || name.front() == '.' || name.size() > 200) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '_' || c == '-';
    });
}

// Where the file really is, when that is a regular file inside the folder; none otherwise. Links are
// followed first, so that a link in the folder can never hand out a file from elsewhere.
std::optional<std::filesystem::path> fileInside(const std::filesystem::path& folder,
                                                const std::filesystem::path& file) {
    std::error_code ec;
    const auto root = std::filesystem::canonical(folder, ec);
    if (ec)
        return std::nullopt;
    const auto real = std::filesystem::canonical(file, ec);
    if (ec || !std::filesystem::is_regular_file(real, ec))
        return std::nullopt;
    // Compared part by part, not as text, so that /srv/content2 does not count as inside
    // /srv/content. The file is inside only when every part of the root was matched.
    const auto [rootEnd, realAt] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    if (rootEnd != root.end())
        return std::nullopt;
    return real;
}

} // namespace

void ContentHostModule::mount(httplib::Server& server, const DevstackContext& context) {
    folder_ = context.contentDir;

    // Streams a file in pieces, so that large bundles never sit in memory whole.
    auto serveFile = [this](const std::filesystem::path& name, httplib::Response& res, bool isBundle) {
        const auto file = fileInside(folder_, name);
        if (!file) {
            res.status = 404;
            res.set_content("not found\n", "text/plain");
            return;
        }
        std::error_code ec;
        const auto size = static_cast<std::size_t>(std::filesystem::file_size(*file, ec));
        auto in = std::make_shared<std::ifstream>(*file, std::ios::binary);
        // A failed file_size reports through ec and returns a meaningless size, so the size is not
        // used before this check.
        if (ec || !*in) {
            res.status = 500;
            res.set_content("cannot read the file\n", "text/plain");
            return;
        }
        if (isBundle) ++bundleRequests_;
        // Read once per request: a change of the fault settings affects later replies, not one
        // already under way.
        const std::uint64_t cutAfter = isBundle ? cutAfter_.load() : 0;
        const std::uint64_t pace = isBundle ? bytesPerSecond_.load() : 0;
        res.set_content_provider(
            size, isBundle ? "application/octet-stream" : "application/json",
            [in, cutAfter, pace](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                if (cutAfter > 0 && offset >= cutAfter) return false; // closes the connection
                std::size_t n = std::min(length, kChunkBytes);
                // With a cut after 300000 bytes, the first piece is 262144 bytes and the second
                // 37856; the next call starts at 300000 and ends the reply.
                if (cutAfter > 0) n = std::min<std::size_t>(n, cutAfter - offset);
                std::vector<char> buffer(n);
                in->seekg(static_cast<std::streamoff>(offset));
                if (!in->read(buffer.data(), static_cast<std::streamsize>(n))) return false;
                // The pause comes before the piece is sent. At 1048576 bytes a second, a full
                // piece of 262144 bytes waits 250000 microseconds.
                if (pace > 0) std::this_thread::sleep_for(std::chrono::microseconds(n * 1'000'000 / pace));
                return sink.write(buffer.data(), n);
            });
    };

    server.Get("/content/catalog.json", [this, serveFile](const httplib::Request&, httplib::Response& res) {
        serveFile(folder_ / "catalog.json", res, false);
    });
    // Worked out on each request rather than kept in a file, so that it can never lag the catalogue.
    server.Get("/content/catalog.hash", [this](const httplib::Request&, httplib::Response& res) {
        const auto file = fileInside(folder_, folder_ / "catalog.json");
        const auto hash = file ? platform::Sha256::ofFile(*file) : std::nullopt;
        if (!hash) {
            res.status = 404;
            return;
        }
        res.set_content(*hash + "\n", "text/plain");
    });
    server.Get(R"(/content/bundles/([^/]+))",
               [this, serveFile](const httplib::Request& req, httplib::Response& res) {
                   const std::string name = req.matches[1];
                   if (!isPlainName(name)) {
                       res.status = 404;
                       return;
                   }
                   serveFile(folder_ / "bundles" / name, res, true);
               });
}

void ContentHostModule::writeSettings(nlohmann::json& settings, const DevstackContext& context) const {
    settings["contentHost"] = context.baseUrl + "/content/";
}

} // namespace tromo::devstack
