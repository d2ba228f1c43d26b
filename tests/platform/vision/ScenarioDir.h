#pragma once

#include "platform/vision/SyntheticScene.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <random>
#include <string>

namespace tromo::platform::test {

// A scratch folder for scenario files and the pictures they name, removed with the test.
class ScenarioDir {
public:
    ScenarioDir() {
        std::random_device seed;
        dir_ = std::filesystem::temp_directory_path() / ("tromo-synth-" + std::to_string(seed()));
        std::filesystem::create_directories(dir_);
    }
    ~ScenarioDir() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ScenarioDir(const ScenarioDir&) = delete;
    ScenarioDir& operator=(const ScenarioDir&) = delete;

    const std::filesystem::path& path() const { return dir_; }

    // A flat tile picture of `width` x `height` in `rgb`, its top-left quarter by quarter marked in
    // `markRgb`.
    std::string writeTile(const std::string& name, int width, int height, cv::Scalar rgb,
                          cv::Scalar markRgb) {
        cv::Mat picture(height, width, CV_8UC3, cv::Scalar(rgb[2], rgb[1], rgb[0]));
        picture(cv::Rect(0, 0, width / 4, height / 4)).setTo(cv::Scalar(markRgb[2], markRgb[1], markRgb[0]));
        const std::string file = name + ".png";
        cv::imwrite((dir_ / file).string(), picture);
        return file;
    }

    std::string write(const std::string& file, const std::string& text) {
        std::ofstream((dir_ / file).string(), std::ios::binary) << text;
        return (dir_ / file).string();
    }

    std::string write(const std::string& file, const nlohmann::json& scenario) {
        return write(file, scenario.dump(2));
    }
    std::string write(const std::string& file, const char* text) { return write(file, std::string(text)); }

private:
    std::filesystem::path dir_;
};

inline std::unique_ptr<SyntheticScene> loadScene(const std::string& path) {
    auto scene = SyntheticScene::load(path);
    EXPECT_TRUE(scene.ok()) << (scene.ok() ? "" : scene.error().describe());
    return scene.ok() ? std::move(scene).value() : nullptr;
}

// The RGB pixel at (x, y) of a frame.
inline cv::Vec3b pixelAt(const CameraFrame& frame, int x, int y) {
    const auto* p = frame.pixels->data() + (static_cast<std::size_t>(y) * frame.width + x) * 3;
    return {p[0], p[1], p[2]};
}

} // namespace tromo::platform::test
