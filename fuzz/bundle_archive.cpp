// Bundle archives as they arrive from the content host: opening never throws, and every file the
// index lists reads back with the size it states.
#include "fuzz/FuzzCheck.h"
#include "platform/content/BundleArchive.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tromo::fuzz::check;
    using tromo::platform::BundleArchive;
    // One file per process, rewritten for every input.
    static const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                              ("tromo-fuzz-bundle-" + std::to_string(getpid()) + ".bundle");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const auto archive = BundleArchive::open(file);
    check(archive.ok() || !archive.error().message.empty(), "a refused archive says why");
    if (archive) {
        for (const auto& entry : archive->files()) {
            const auto bytes = archive->read(entry.path);
            // Two entries may share a path; the first one is what a lookup finds.
            const auto* found = archive->find(entry.path);
            check(bytes.ok() && found && bytes->size() == found->size, "a listed file reads whole");
        }
        check(!archive->read("not/in/the/index"), "an unlisted file does not read");
    }
    std::filesystem::remove(file);
    return 0;
}
