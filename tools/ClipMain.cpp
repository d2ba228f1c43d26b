// tromo-clip: writes a short sample video clip and its content description.
//
//   tromo-clip OUT.mp4 [--title TEXT] [--caption TEXT] [--size WxH] [--rate FPS] [--seconds S]
//                      [--backdrop #RRGGBB]
//
// OUT.mp4 gets the frames (see ClipMaker.h) and OUT.json beside it the description the content
// catalogue reads: the size, frame rate and frame count decoded back from the file. tools/sample-clips.sh
// makes the clips of the content pack with it.

#include "tools/ClipMaker.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

namespace {

constexpr const char* kUsage =
    "usage: tromo-clip OUT.mp4 [--title TEXT] [--caption TEXT] [--size WxH] [--rate FPS]"
    " [--seconds S] [--backdrop #RRGGBB]\n";

bool parseSize(const std::string& text, int& width, int& height) {
    return std::sscanf(text.c_str(), "%dx%d", &width, &height) == 2 && width > 0 && height > 0;
}

} // namespace

int main(int argc, char** argv) {
    using namespace tromo;
    tools::ClipPlan plan;
    std::string out;
    double seconds = 8;
    bool ok = true;
    for (int i = 1; i < argc && ok; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--title" && hasValue) {
            plan.title = argv[++i];
        } else if (arg == "--caption" && hasValue) {
            plan.caption = argv[++i];
        } else if (arg == "--size" && hasValue) {
            ok = parseSize(argv[++i], plan.width, plan.height);
        } else if (arg == "--rate" && hasValue) {
            plan.frameRate = std::atof(argv[++i]);
        } else if (arg == "--seconds" && hasValue) {
            seconds = std::atof(argv[++i]);
        } else if (arg == "--backdrop" && hasValue) {
            const auto colour = platform::Color::fromHex(argv[++i]);
            ok = colour.has_value();
            if (colour)
                plan.backdrop = *colour;
        } else if (!arg.starts_with("-") && out.empty()) {
            out = argv[i];
        } else {
            ok = false;
        }
    }
    if (!ok || out.empty() || seconds <= 0 || plan.frameRate <= 0) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    plan.frameCount = std::lround(seconds * plan.frameRate);
    const std::filesystem::path file(out);
    const auto made = tools::makeClip(plan, file);
    if (!made.ok()) {
        std::fprintf(stderr, "tromo-clip: %s\n", made.error().describe().c_str());
        return 1;
    }
    auto description = file;
    description.replace_extension(".json");
    std::ofstream(description) << tools::describeClip(*made, file.filename().string()).dump(2) << "\n";
    std::printf("%s: %dx%d, %g frames a second, %ld frames, %ju bytes\n", file.string().c_str(), made->width,
                made->height, made->frameRate, made->frameCount,
                static_cast<std::uintmax_t>(std::filesystem::file_size(file)));
    return 0;
}
