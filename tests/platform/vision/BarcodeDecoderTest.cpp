#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/vision/BarcodeDecoder.h"
#include "platform/vision/PictureFrames.h"

#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>

using namespace tromo::platform;

namespace {

const std::string kContent = TROMO_CONTENT_DIR;
const std::string kHere = TROMO_VISION_TEST_DIR;

// The code printed on each sample tile, by SKU.
std::map<std::string, std::string> printedCodes() {
    std::ifstream file(kContent + "/config/PrintedBarcodes.json");
    std::map<std::string, std::string> codes;
    for (const auto& entry : nlohmann::json::parse(file))
        codes[entry.at("SKU").get<std::string>()] = entry.at("Barcode").get<std::string>();
    return codes;
}

cv::Mat tilePicture(const std::string& sku) { return cv::imread(kContent + "/pictures/front/" + sku + ".png"); }

// What a camera might see of a tile picture lying on a table: a 1280x720 picture with a shaded, grainy
// background and the tile in perspective, then whatever the case adds.
struct Shot {
    const char* name;
    double tilt = 0;      // how far the tile's top edge leans back, as a share of its width
    double blur = 0;      // Gaussian sigma in pixels
    double noise = 0;     // standard deviation of added noise
    double angle = 0;     // degrees the whole picture is turned, counter-clockwise
    int quarterTurns = 0; // clockwise quarter turns of the whole picture
    bool inverted = false;
};

cv::Mat shoot(const cv::Mat& tile, const Shot& shot) {
    cv::Mat picture(720, 1280, CV_8UC3);
    for (int y = 0; y < picture.rows; ++y)
        for (int x = 0; x < picture.cols; ++x)
            picture.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(90 + x / 32), static_cast<uchar>(110 + y / 24), 130);
    cv::Mat grain(picture.size(), CV_8UC3);
    cv::RNG rng(7);
    rng.fill(grain, cv::RNG::NORMAL, 0, 6);
    picture += grain;

    const float w = static_cast<float>(tile.cols), h = static_cast<float>(tile.rows);
    const std::vector<cv::Point2f> from{{0, 0}, {w, 0}, {w, h}, {0, h}};
    const float scale = 2.0f, lean = static_cast<float>(shot.tilt) * w * scale;
    const cv::Point2f origin(640 - w * scale / 2, 360 - h * scale / 2);
    const std::vector<cv::Point2f> to{origin + cv::Point2f(lean, 0), origin + cv::Point2f(w * scale - lean, 0),
                                      origin + cv::Point2f(w * scale, h * scale), origin + cv::Point2f(0, h * scale)};
    cv::warpPerspective(tile, picture, cv::getPerspectiveTransform(from, to), picture.size(), cv::INTER_LINEAR,
                        cv::BORDER_TRANSPARENT);
    if (shot.angle != 0)
        cv::warpAffine(picture, picture, cv::getRotationMatrix2D({640, 360}, shot.angle, 1), picture.size(),
                       cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    static const cv::RotateFlags kTurns[] = {cv::ROTATE_90_CLOCKWISE, cv::ROTATE_180, cv::ROTATE_90_COUNTERCLOCKWISE};
    if (shot.quarterTurns > 0)
        cv::rotate(picture, picture, kTurns[shot.quarterTurns - 1]);
    if (shot.blur > 0)
        cv::GaussianBlur(picture, picture, {0, 0}, shot.blur);
    if (shot.noise > 0) {
        cv::Mat noise(picture.size(), CV_16SC3);
        rng.fill(noise, cv::RNG::NORMAL, 0, shot.noise);
        cv::Mat noisy;
        picture.convertTo(noisy, CV_16SC3);
        noisy += noise;
        noisy.convertTo(picture, CV_8UC3);
    }
    if (shot.inverted)
        cv::bitwise_not(picture, picture);
    return picture;
}

} // namespace

TEST(BarcodeDecoder, ReadsPicturesMadeByAnOutsideGenerator) {
    // Made once with zint; tests/platform/vision/zint/README.md has the commands.
    const struct {
        const char* file;
        Barcode code;
    } cases[] = {
        {"code128.png", {"Code128", "TROMO-128-42"}},
        {"qr.png", {"QRCode", "https://tesselon.example/tile/7100001000"}},
        {"datamatrix.png", {"DataMatrix", "Tromo DM 2026"}},
        {"ean13.png", {"EAN-13", "4006381333931"}},
    };
    const BarcodeDecoder decoder;
    for (const auto& c : cases) {
        auto picture = readPictureFrame(kHere + "/zint/" + c.file);
        ASSERT_TRUE(picture.ok()) << c.file;
        EXPECT_EQ(decoder.decodeAll(picture.value()), std::vector<Barcode>{c.code}) << c.file;
    }
}

TEST(BarcodeDecoder, ReadsTileCodesInCameraLikePictures) {
    const Shot shots[] = {
        {"perspective", 0.18},
        {"blurred", 0.08, 1.25},
        {"noisy", 0.08, 0, 14},
        {"turned a quarter", 0.1, 0, 0, 0, 1},
        {"upside down", 0.1, 0, 0, 0, 2},
        {"slightly turned", 0.05, 0, 0, 8},
        {"inverted", 0.12, 0, 0, 0, 0, true},
        {"everything at once", 0.12, 1.2, 8, 0, 3, true},
    };
    const auto codes = printedCodes();
    const BarcodeDecoder decoder;
    for (const char* sku : {"Avery-Brooks_2023-24_S1_ALL-STAR", "Isaiah-Grant_2024-25_S2_ALL-TIME-GREAT",
                            "Noah-Castellano_2024-25_S1_BASIC", "Zion-Hart_2023-24_S1_LEGENDARY"}) {
        const std::string& code = codes.at(sku);
        const cv::Mat tile = tilePicture(sku);
        ASSERT_FALSE(tile.empty()) << sku;
        for (const Shot& shot : shots) {
            const auto found = decoder.decode(frameFromBgr(shoot(tile, shot)));
            ASSERT_TRUE(found.has_value()) << sku << ", " << shot.name;
            EXPECT_EQ(*found, (Barcode{"Code128", code})) << sku << ", " << shot.name;
        }
    }
}

TEST(BarcodeDecoder, FindsNothingWhereNoCodeIsInView) {
    cv::Mat tile = tilePicture("Zion-Hart_2023-24_S1_LEGENDARY");
    ASSERT_FALSE(tile.empty());
    // The tile with its barcode band covered by a white label.
    cv::rectangle(tile, cv::Rect(8, 240, tile.cols - 16, 72), cv::Scalar(255, 255, 255), cv::FILLED);
    const BarcodeDecoder decoder;
    EXPECT_EQ(decoder.decode(frameFromBgr(shoot(tile, {"covered", 0.1}))), std::nullopt);
    EXPECT_TRUE(decoder.decodeAll(frameFromBgr(shoot(tile, {"covered and inverted", 0.1, 0, 0, 0, 0, true}))).empty());
    EXPECT_EQ(decoder.decode(CameraFrame{}), std::nullopt) << "an empty frame is no picture at all";
}

TEST(BarcodeDecoder, ReadsBothPolaritiesOfOnePictureAndGrayFrames) {
    const cv::Mat tile = tilePicture("Kenji-Arata_2023-24_S2_MVP");
    cv::Mat inverted;
    cv::bitwise_not(tile, inverted);
    cv::Mat both;
    cv::hconcat(tile, inverted, both);
    cv::Mat gray;
    cv::cvtColor(both, gray, cv::COLOR_BGR2GRAY);
    CameraFrame frame;
    frame.width = gray.cols;
    frame.height = gray.rows;
    frame.format = PixelFormat::Gray8;
    frame.pixels = std::make_shared<std::vector<std::uint8_t>>(gray.datastart, gray.dataend);
    const Barcode code{"Code128", printedCodes().at("Kenji-Arata_2023-24_S2_MVP")};
    EXPECT_EQ(BarcodeDecoder().decodeAll(frame), (std::vector<Barcode>{code, code}));
}

TEST(BarcodeDecoder, DecodesInTheBackgroundAndDeliversOnTheMainThreadInALaterFrame) {
    Engine engine;
    BarcodeDecoder decoder;
    const auto codes = printedCodes();
    const CameraFrame withCode = frameFromBgr(shoot(tilePicture("Zion-Hart_2023-24_S1_LEGENDARY"), {"plain"}));
    cv::Mat blank(720, 1280, CV_8UC3, cv::Scalar(200, 200, 200));

    const auto mainThread = std::this_thread::get_id();
    std::thread::id deliveredOn;
    auto first = decoder.decodeInBackground(withCode);
    auto second = decoder.decodeInBackground(frameFromBgr(blank));
    first.then([&](const auto&) { deliveredOn = std::this_thread::get_id(); });
    EXPECT_FALSE(first.isDone()) << "never inside the call";
    // The worker takes some milliseconds; the frames give it up to ten seconds.
    for (int frame = 0; frame < 1000 && !second.isDone(); ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        engine.tick(0.01f);
    }
    ASSERT_TRUE(first.succeeded() && second.succeeded());
    EXPECT_EQ(first.value(), (Barcode{"Code128", codes.at("Zion-Hart_2023-24_S1_LEGENDARY")}));
    EXPECT_EQ(second.value(), std::nullopt);
    EXPECT_EQ(deliveredOn, mainThread);
}

TEST(BarcodeDecoder, ClosingWithDecodesPendingFailsThem) {
    Engine engine;
    Operation<std::optional<Barcode>> pending;
    {
        BarcodeDecoder decoder;
        const CameraFrame picture = frameFromBgr(shoot(tilePicture("Zion-Hart_2023-24_S1_LEGENDARY"), {"plain"}));
        for (int i = 0; i < 4; ++i)
            pending = decoder.decodeInBackground(picture);
    }
    ASSERT_TRUE(pending.isDone()) << "nobody would complete it later";
    EXPECT_TRUE(pending.failed());
}
