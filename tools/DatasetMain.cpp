// tromo-dataset: builds an image-target dataset from a folder of pictures, one target per picture, named
// after the file without its extension.
//
//   tromo-dataset --pictures DIR --width W --out NAME [--check]
//
// It writes NAME.xml and NAME.dat. With --check it writes nothing and exits with status 1 when the files
// at NAME are not what the pictures give today (the tests keep the content pack's datasets fresh that way).

#include "platform/vision/TargetDataset.h"
#include "platform/engine/Files.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

int usage() {
    std::fputs("usage: tromo-dataset --pictures DIR --width W --out NAME [--check]\n", stderr);
    return 2;
}

bool sameAsFile(const std::string& path, const std::string& bytes) {
    const auto text = tromo::platform::readFile(path);
    return text && *text == bytes;
}

} // namespace

int main(int argc, char** argv) {
    std::string pictures, out;
    double width = 0;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--pictures" && hasValue)
            pictures = argv[++i];
        else if (arg == "--width" && hasValue)
            width = std::atof(argv[++i]);
        else if (arg == "--out" && hasValue)
            out = argv[++i];
        else if (arg == "--check")
            check = true;
        else
            return usage();
    }
    if (pictures.empty() || out.empty() || !(width > 0))
        return usage();
    const std::string name = out.substr(out.find_last_of('/') + 1);
    auto dataset = tromo::platform::buildTargetDataset(pictures, name, width);
    if (!dataset.ok()) {
        std::fprintf(stderr, "tromo-dataset: %s\n", dataset.error().describe().c_str());
        return 1;
    }
    const auto& d = dataset.value();
    if (check) {
        if (sameAsFile(out + ".xml", d.xmlText()) && sameAsFile(out + ".dat", d.datBytes())) {
            std::printf("%s is up to date (%zu targets)\n", out.c_str(), d.targets.size());
            return 0;
        }
        std::fprintf(stderr, "%s is out of date: run tromo-dataset --pictures %s --width %g --out %s\n",
                     out.c_str(), pictures.c_str(), width, out.c_str());
        return 1;
    }
    if (auto failure = d.save(out)) {
        std::fprintf(stderr, "tromo-dataset: %s\n", failure->describe().c_str());
        return 1;
    }
    std::size_t features = 0;
    for (const auto& t : d.targets)
        features += t.points.size();
    std::printf("%s: %zu targets, %zu features\n", out.c_str(), d.targets.size(), features);
    return 0;
}
