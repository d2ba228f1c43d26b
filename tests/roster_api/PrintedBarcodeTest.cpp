// The sample pictures carry real barcodes: a camera pointed at a printed picture reads the id that the
// local roster API registers.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <png.h>
#include <ZXing/ReadBarcode.h>

namespace {

// Holds one decoded picture. The pixels in rgb are three bytes each, rows back to back without
// padding, so a 200 by 100 picture takes 60000 bytes.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
};

bool readPng(const std::filesystem::path& file, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // When this step fails, libpng has already released its own state, so returning without
    // png_image_free leaks nothing.
    if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, which is the layout the ZXing view expects when
    // it is given no stride.
    const bool ok = png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

} // namespace

TEST(PrintedBarcodes, EveryFrontPictureReadsAsItsDesignsBarcode) {
    const std::filesystem::path content = TROMO_CONTENT_DIR;
    std::ifstream in(content / "config/PrintedBarcodes.json");
    // With exceptions turned off, a missing or malformed file gives a discarded value. That is not
    // an array, so the next check stops the test.
    const auto printed = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(printed.is_array());
    // An empty list would skip the loop and pass without reading a single picture.
    ASSERT_FALSE(printed.empty());
    for (const auto& entry : printed) {
        const std::string sku = entry.at("SKU"), barcode = entry.at("Barcode");
        for (const auto& file : {content / "pictures/front" / (sku + ".png"), content / "pictures/back" / (sku + "_back.png")}) {
            Picture picture;
            ASSERT_TRUE(readPng(file, picture)) << file;
            const ZXing::ImageView view(picture.rgb.data(), picture.width, picture.height, ZXing::ImageFormat::RGB);
            const ZXing::Result result = ZXing::ReadBarcode(view);
            ASSERT_TRUE(result.isValid()) << file;
            EXPECT_EQ(result.format(), ZXing::BarcodeFormat::Code128) << file;
            // ZXing returns wide text, so the expected barcode is widened char by char, which is
            // right for ASCII only.
            EXPECT_EQ(result.text(), std::wstring(barcode.begin(), barcode.end())) << file;
        }
    }
}
