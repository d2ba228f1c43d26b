#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

#include "services/devstack/DevstackModule.h"

namespace tromo::devstack {

// The content host stood in for: serves a content folder's catalogue and remote bundles.
//
//   GET /content/catalog.json     the catalogue
//   GET /content/catalog.hash     its SHA-256 (of the file as it is now), which update checks compare
//   GET /content/bundles/NAME     a remote bundle's archive
//
// Nothing else of the folder is reachable: names are plain (letters, digits, ".", "_", "-"), so no
// request can climb out of it, and only regular files are served whose real place, links followed, is
// inside the folder. The folder is the context's content folder (--content DIR).
class ContentHostModule final : public DevstackModule {
public:
    std::string name() const override { return "content host"; }
    void mount(httplib::Server& server, const DevstackContext& context) override;
    // contentHost: where the app finds the catalogue and bundles.
    void writeSettings(nlohmann::json& settings, const DevstackContext& context) const override;

    // Faults and pacing for tests, safe to set from any thread. A bundle reply is cut off (the
    // connection closed) once this many bytes of it have been sent; 0 sends them whole.
    void cutBundlesAfter(std::uint64_t bytes) { cutAfter_ = bytes; }
    // Sends bundles no faster than this; 0 is as fast as the line allows.
    void throttleBundles(std::uint64_t bytesPerSecond) { bytesPerSecond_ = bytesPerSecond; }
    // How many bundle requests have been answered.
    std::uint64_t bundleRequests() const { return bundleRequests_; }

private:
    std::filesystem::path folder_;
    std::atomic<std::uint64_t> cutAfter_{0};
    std::atomic<std::uint64_t> bytesPerSecond_{0};
    std::atomic<std::uint64_t> bundleRequests_{0};
};

} // namespace tromo::devstack
