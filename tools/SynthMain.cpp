// tromo-synth: renders a synthetic scenario into a folder of PNG frames and its ground truth.
//
//   tromo-synth SCENARIO --out DIR
//
// DIR receives frame-00000.png ... and truth.json: the picture size, frame rate and intrinsics, and for
// every frame the pose (Rodrigues rotation, translation in tile widths), visible share and whether each
// tile ahead of the camera is fully in view. A folder written this way is a camera input for the tools.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/vision/SyntheticScene.h"

namespace {

constexpr const char* kUsage = "usage: tromo-synth SCENARIO --out DIR\n";

nlohmann::json truthOf(const tromo::platform::TargetTruth& truth) {
    return {{"target", truth.target},
            {"rotation", truth.pose.rotation},
            {"translation", truth.pose.translation},
            {"visibleFraction", truth.visibleFraction},
            {"fullyInView", truth.fullyInView}};
}

} // namespace

int main(int argc, char** argv) {
    using namespace tromo::platform;
    std::string scenarioPath, outDir;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--out" && i + 1 < argc) {
            outDir = argv[++i];
        } else if (!arg.starts_with("-") && scenarioPath.empty()) {
            scenarioPath = argv[i];
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (scenarioPath.empty() || outDir.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    auto loaded = SyntheticScene::load(scenarioPath);
    if (!loaded.ok()) {
        std::fprintf(stderr, "tromo-synth: %s\n", loaded.error().describe().c_str());
        return 1;
    }
    const SyntheticScene& scene = *loaded.value();
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        std::fprintf(stderr, "tromo-synth: cannot create %s: %s\n", outDir.c_str(), ec.message().c_str());
        return 1;
    }

    const auto k = scene.intrinsics();
    nlohmann::json frames = nlohmann::json::array();
    for (int i = 0; i < scene.frameCount(); ++i) {
        const SyntheticFrame rendered = scene.render(i);
        const CameraFrame& f = rendered.frame;
        cv::Mat rgb(f.height, f.width, CV_8UC3, const_cast<std::uint8_t*>(f.pixels->data()));
        cv::Mat bgr;
        cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05d.png", i);
        if (!cv::imwrite((std::filesystem::path(outDir) / name).string(), bgr)) {
            std::fprintf(stderr, "tromo-synth: cannot write %s in %s\n", name, outDir.c_str());
            return 1;
        }
        nlohmann::json targets = nlohmann::json::array();
        for (const auto& truth : rendered.truth)
            targets.push_back(truthOf(truth));
        frames.push_back({{"index", i}, {"file", name}, {"targets", std::move(targets)}});
    }
    const nlohmann::json truth = {{"width", scene.width()},
                                  {"height", scene.height()},
                                  {"frameRate", scene.frameRate()},
                                  {"intrinsics", {{"fx", k.fx}, {"fy", k.fy}, {"cx", k.cx}, {"cy", k.cy}}},
                                  {"frames", std::move(frames)}};
    std::ofstream out(std::filesystem::path(outDir) / "truth.json");
    out << truth.dump(1) << '\n';
    if (!out) {
        std::fprintf(stderr, "tromo-synth: cannot write truth.json in %s\n", outDir.c_str());
        return 1;
    }
    std::printf("%d frames and truth.json written to %s\n", scene.frameCount(), outDir.c_str());
    return 0;
}
