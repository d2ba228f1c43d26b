// tromo-pack: builds the remote bundles of a content folder and brings its catalogue up to date.
//
//   tromo-pack [--check] CONTENT_DIR
//
// Run it after changing content that lives in a remote bundle; --check (used by the tests) only says
// whether the folder is up to date, with exit status 1 when it is not.

#include <cstdio>
#include <string_view>

#include "tools/ContentPack.h"

int main(int argc, char** argv) {
    using namespace tromo::tools;
    PackMode mode = PackMode::Write;
    const char* dir = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--check") {
            mode = PackMode::Check;
        } else if (!arg.starts_with("-") && !dir) {
            dir = argv[i];
        } else {
            std::fputs("usage: tromo-pack [--check] CONTENT_DIR\n", stderr);
            return 2;
        }
    }
    if (!dir) {
        std::fputs("usage: tromo-pack [--check] CONTENT_DIR\n", stderr);
        return 2;
    }
    std::string report;
    const bool ok = buildContentPack(dir, mode, report);
    std::fputs(report.c_str(), ok ? stdout : stderr);
    return ok ? 0 : 1;
}
