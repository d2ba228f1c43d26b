/*
 * Runs the barcode decoder on generated symbols, on photographed-looking tiles and on pictures
 * without a code, then checks how its background work is delivered. Single decoding gives one code
 * or nothing; decoding all gives a list, so it also shows codes found twice. Expected tile codes
 * come from the content folder's config. Background results need a running engine, because they
 * arrive during its ticks.
 */
#include "platform/vision/BarcodeDecoder.h"

#include "platform/engine/Engine.h"
#include "platform/vision/PictureFrames.h"
#include "tests/platform/vision/CameraShot.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <thread>

using namespace tromo::platform;
using tromo::testing::shoot;
using tromo::testing::Shot;
using tromo::testing::tilePicture;

namespace {

const std::string kContent = TROMO_CONTENT_DIR;
const std::string kHere = TROMO_VISION_TEST_DIR;

// The code printed on each sample tile, by SKU.
std::map<std::string, std::string> printedCodes() {
    // Read again on every call. A missing key throws, as does the lookup of an unknown SKU in the
    // tests, so bad content fails the test instead of comparing empty codes.
    std::ifstream file(kContent + "/config/PrintedBarcodes.json");
    std::map<std::string, std::string> codes;
    for (const auto& entry : nlohmann::json::parse(file))
        codes[entry.at("SKU").get<std::string>()] = entry.at("Barcode").get<std::string>();
    return codes;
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
        // Comparing with a one-element list also rules out a second finding of the same symbol.
        EXPECT_EQ(decoder.decodeAll(picture.value()), std::vector<Barcode>{c.code}) << c.file;

        // Printed light on dark, twice as large where it fits, in a slightly soft camera frame: the
        // scanner's reading looks for it only where the frame is busy.
        const cv::Mat symbol = cv::imread(kHere + "/zint/" + c.file);
        cv::Mat frame(720, 1280, CV_8UC3, cv::Scalar(120, 140, 130));
        // A symbol up to 640 pixels wide is doubled: 500 becomes 1000 and fits in 1280, while 700
        // would need 1400 and keeps its size.
        const int scale = symbol.cols * 2 <= frame.cols ? 2 : 1;
        cv::Mat larger;
        // Nearest-neighbour scaling repeats whole pixels, so the bars keep hard edges and the only
        // softness is the blur added below.
        cv::resize(symbol, larger, {}, scale, scale, cv::INTER_NEAREST);
        // The symbol was loaded with three colour channels like the frame, so the copy lands in
        // the frame's own pixels; another type would go to a new matrix.
        larger.copyTo(frame(cv::Rect((frame.cols - larger.cols) / 2, (frame.rows - larger.rows) / 2,
                                     larger.cols, larger.rows)));
        cv::GaussianBlur(frame, frame, {0, 0}, 1.0);
        // Inverts the background with the symbol, so the whole frame changes polarity as a
        // light-on-dark print would.
        cv::bitwise_not(frame, frame);
        EXPECT_EQ(decoder.decode(frameFromBgr(frame)), c.code) << c.file << ", light on dark";
    }
}

TEST(BarcodeDecoder, ReadsTileCodesInCameraLikePictures) {
    // Every shot has some perspective. Most add one difficulty to it, and the last combines blur,
    // noise, a turn and inversion. Values left out keep the defaults of Shot.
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
        // Stops at once when the picture is missing; otherwise each of the eight shots would fail
        // for the wrong reason.
        ASSERT_FALSE(tile.empty()) << sku;
        for (const Shot& shot : shots) {
            const CameraFrame frame = frameFromBgr(shoot(tile, shot));
            const Barcode expected{"Code128", code};
            EXPECT_EQ(decoder.decode(frame), expected) << sku << ", " << shot.name;
            // What tromo-scan prints: the one code, found once.
            EXPECT_EQ(decoder.decodeAll(frame), std::vector<Barcode>{expected}) << sku << ", " << shot.name;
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
    EXPECT_TRUE(decoder.decodeAll(frameFromBgr(shoot(tile, {"covered and inverted", 0.1, 0, 0, 0, 0, true})))
                    .empty());
    EXPECT_EQ(decoder.decode(CameraFrame{}), std::nullopt) << "an empty frame is no picture at all";
}

TEST(BarcodeDecoder, ReadsBothPolaritiesOfOnePictureAndGrayFrames) {
    const cv::Mat tile = tilePicture("Kenji-Arata_2023-24_S2_MVP");
    cv::Mat inverted;
    cv::bitwise_not(tile, inverted);
    cv::Mat both;
    // Puts the normal tile on the left and its negative on the right, so one frame needs both
    // readings.
    cv::hconcat(tile, inverted, both);
    cv::Mat gray;
    cv::cvtColor(both, gray, cv::COLOR_BGR2GRAY);
    CameraFrame frame;
    frame.width = gray.cols;
    frame.height = gray.rows;
    frame.format = PixelFormat::Gray8;
    // The converted image owns one continuous block, so this range is exactly width times height
    // bytes. A view into a larger image would bring row gaps along.
    frame.pixels = std::make_shared<std::vector<std::uint8_t>>(gray.datastart, gray.dataend);
    const Barcode code{"Code128", printedCodes().at("Kenji-Arata_2023-24_S2_MVP")};
    // The same text at two places counts twice: equal codes are not merged.
    EXPECT_EQ(BarcodeDecoder().decodeAll(frame), (std::vector<Barcode>{code, code}));
}

TEST(BarcodeDecoder, DecodesInTheBackgroundAndDeliversOnTheMainThreadInALaterFrame) {
    // Declared before the decoder so that it outlives it; its ticks deliver the results.
    Engine engine;
    BarcodeDecoder decoder;
    const auto codes = printedCodes();
    const CameraFrame withCode =
        frameFromBgr(shoot(tilePicture("Zion-Hart_2023-24_S1_LEGENDARY"), {"plain"}));
    cv::Mat blank(720, 1280, CV_8UC3, cv::Scalar(200, 200, 200));

    const auto mainThread = std::this_thread::get_id();
    // Starts as the id of no thread, so the last check also fails if the callback never ran.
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
    // Finding no code is a successful decode with an empty value, not a failure.
    EXPECT_EQ(second.value(), std::nullopt);
    EXPECT_EQ(deliveredOn, mainThread);
}

TEST(BarcodeDecoder, ClosingWithDecodesPendingFailsThem) {
    Engine engine;
    // Declared outside the block so that it can be examined after the decoder is gone.
    Operation<std::optional<Barcode>> pending;
    {
        BarcodeDecoder decoder;
        const CameraFrame picture =
            frameFromBgr(shoot(tilePicture("Zion-Hart_2023-24_S1_LEGENDARY"), {"plain"}));
        // Only the last operation is kept. No tick follows, so even a decode the worker has
        // finished is still undelivered when the decoder closes.
        for (int i = 0; i < 4; ++i)
            pending = decoder.decodeInBackground(picture);
    }
    ASSERT_TRUE(pending.isDone()) << "nobody would complete it later";
    // Closing the decoder completes the operation itself, without waiting for another engine tick.
    EXPECT_TRUE(pending.failed());
}
