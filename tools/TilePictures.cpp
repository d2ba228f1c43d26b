// tromo-tile-pictures: writes the sample design catalogue of the content pack: the master-tile document,
// the SKU index, and one front, back and demo picture per design, each named by its SKU. The pictures
// are level-coloured cards with the tile's barcode printed along the bottom as a real Code 128 symbol, so
// that a camera pointed at a printed picture reads the id the local roster API knows. Above the barcode
// each front carries its own pattern of shapes, seeded by the design's SKU: the image-target tracker needs
// corners and blobs to recognise a face, and a plain card gives it nothing but its frame.
//
//     tromo-tile-pictures CONTENT_DIR

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <png.h>

#include "tools/TilePattern.h"
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <string>
#include <vector>

namespace {

// The player, season, series and level together form the SKU, which names the pictures and keys
// the master document. Two rows that agree in those four would overwrite each other's pictures and
// master entry.
struct Design {
    std::string player;
    std::string season;
    int series;
    std::string level;
    std::string team;
    int cp;
    // Adds a third picture, with the same pattern but a barcode of ten zeros.
    bool demo;
};

// The order matters: a row's position gives its barcode, so inserting or moving rows changes the
// codes of the rows after that point, while appending leaves them alone. Spell each level as in
// kLevels, and keep the season in the form "2023-24", because the slug takes its third and fourth
// characters.
const std::vector<Design> kDesigns = {
    {"Zion Hart", "2023-24", 1, "LEGENDARY", "North Ridge Owls", 96, true},
    {"Avery Brooks", "2023-24", 1, "ALL-STAR", "Capital Comets", 88, true},
    {"Kenji Arata", "2023-24", 2, "MVP", "Harbor City Herons", 93, true},
    {"Marcus Vale", "2024-25", 2, "BASIC", "Capital Comets", 70, true},
    {"Luka Petrovic", "2024-25", 1, "CHAMPION", "North Ridge Owls", 94, true},
    {"Tesselon Box", "2023-24", 1, "BASIC", "", 0, true},
    {"Jalen Pierce", "2023-24", 1, "ROOKIE", "Harbor City Herons", 72, false},
    {"Dante Okafor", "2023-24", 1, "RISING-STAR", "Capital Comets", 78, false},
    {"Theo Lindqvist", "2023-24", 2, "ALL-HVL", "North Ridge Owls", 86, false},
    {"Rafael Moreno", "2024-25", 1, "ALL-PRO", "Harbor City Herons", 90, false},
    {"Isaiah Grant", "2024-25", 2, "ALL-TIME-GREAT", "Capital Comets", 99, false},
    {"Noah Castellano", "2024-25", 1, "BASIC", "North Ridge Owls", 68, false},
};

// The position in this list picks the colour and is also the last number of the slug, so
// reordering changes the slugs in both config documents.
const std::array<std::string, 10> kLevels = {"BASIC",   "ROOKIE",        "RISING-STAR", "ALL-STAR",
                                             "ALL-HVL", "MVP",           "CHAMPION",    "LEGENDARY",
                                             "ALL-PRO", "ALL-TIME-GREAT"};
// Red, green and blue, matched to kLevels by index: "MVP" is at 5 and takes {237, 69, 77}. Change
// both lists together.
const std::array<std::array<std::uint8_t, 3>, 10> kLevelColours = {{{158, 163, 173},
                                                                    {92, 184, 107},
                                                                    {64, 158, 230},
                                                                    {148, 97, 224},
                                                                    {242, 140, 51},
                                                                    {237, 69, 77},
                                                                    {250, 204, 51},
                                                                    {51, 217, 217},
                                                                    {217, 217, 230},
                                                                    {255, 230, 115}}};

// Works on its own copy, so the caller's name keeps its spaces. Only spaces are replaced.
std::string dashed(std::string text) {
    for (char& c : text)
        if (c == ' ')
            c = '-';
    return text;
}

// The first row gives "Zion-Hart_2023-24_S1_LEGENDARY".
std::string skuOf(const Design& d) {
    return dashed(d.player) + "_" + d.season + "_S" + std::to_string(d.series) + "_" + d.level;
}

// A level not in the list gets 0, the index of "BASIC", so the result can index kLevelColours
// without a check.
int levelIndex(const std::string& level) {
    for (std::size_t i = 0; i < kLevels.size(); ++i)
        if (kLevels[i] == level)
            return static_cast<int>(i);
    return 0;
}

// The sample barcode printed on a design's pictures: ten digits derived from its position.
std::string barcodeOf(std::size_t index) {
    // "71" and eight zero-padded digits take ten characters plus the terminator. Index 0 gives
    // 7100001000 and index 1 gives 7100001007; the step of 7 keeps the codes distinct.
    char text[16];
    std::snprintf(text, sizeof text, "71%08zu", 1000 + index * 7);
    return text;
}

// Expects width * height * 3 bytes in rgb, rows from the top with no padding between them. False
// means the file could not be opened or libpng reported an error.
bool writePng(const std::filesystem::path& file, int width, int height,
              const std::vector<std::uint8_t>& rgb) {
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, which then returns non-zero and
    // enters the clean-up. The null tests must come first, since png_jmpbuf needs a live png; the
    // destroy call accepts null for either struct.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The offset is computed in size_t, three bytes per pixel: row 2 of a 240-pixel picture starts
    // at byte 1440.
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
    return true;
}

constexpr int kPictureWidth = 240;
constexpr int kPictureHeight = 320;
// The white band of the barcode: inset from the card's edges, the symbol inside it with quiet zones.
constexpr int kBandInset = 12;
// Rows 248 up to, but not including, 304 on a 320-pixel card. These are measured from
// kPictureHeight, so card() needs that height for the band to sit at the bottom.
constexpr int kBandTop = kPictureHeight - 72;
constexpr int kBandBottom = kPictureHeight - 16;
// White pixels left and right of the symbol. The encoder is told to add no margin, so this is
// where the side margin comes from.
constexpr int kQuietZone = 10;

using tromo::tools::paintPattern;
using Rgb = std::array<std::uint8_t, 3>;

// A card of the level's colour, a darker frame, and the barcode in a white band along the bottom.
std::vector<std::uint8_t> card(int width, int height, Rgb colour, const std::string& code, bool back) {
    // For a 240-pixel card this is 240 - 2 * (12 + 10) = 196.
    const int symbolWidth = width - 2 * (kBandInset + kQuietZone);
    // 56 - 8 = 48 rows, leaving four white rows above and below; the 4 subtracted from sy below is
    // the upper half of that 8.
    const int symbolHeight = kBandBottom - kBandTop - 8;
    const ZXing::BitMatrix symbol =
        ZXing::MultiFormatWriter(ZXing::BarcodeFormat::Code128).setMargin(0).encode(code, symbolWidth, symbolHeight);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width * height * 3));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool frame = x < 4 || y < 4 || x >= width - 4 || y >= height - 4;
            // A back ignores the level's colour and is dark grey for every design.
            std::array<std::uint8_t, 3> c = back ? std::array<std::uint8_t, 3>{40, 40, 48} : colour;
            if (frame)
                c = {static_cast<std::uint8_t>(c[0] / 2), static_cast<std::uint8_t>(c[1] / 2),
                     static_cast<std::uint8_t>(c[2] / 2)};
            // Tested after the frame so that the band wins, though its insets of 12 and 16 pixels
            // already keep it off the four-pixel frame.
            if (y >= kBandTop && y < kBandBottom && x >= kBandInset && x < width - kBandInset) {
                // Moves to the symbol's own coordinates: card pixel (22, 252) is symbol pixel (0,
                // 0). The quiet zone comes out negative or past the symbol's size, so the range
                // tests must run before get().
                const int sx = x - kBandInset - kQuietZone, sy = y - kBandTop - 4;
                const bool bar = sx >= 0 && sy >= 0 && sx < symbol.width() && sy < symbol.height() && symbol.get(sx, sy);
                c = bar ? std::array<std::uint8_t, 3>{0, 0, 0} : std::array<std::uint8_t, 3>{255, 255, 255};
            }
            const std::size_t at = static_cast<std::size_t>((y * width + x) * 3);
            rgb[at] = c[0];
            rgb[at + 1] = c[1];
            rgb[at + 2] = c[2];
        }
    }
    return rgb;
}

// A front: the card with its design's pattern above the barcode band.
std::vector<std::uint8_t> front(int width, int height, Rgb colour, const std::string& code, const std::string& sku) {
    std::vector<std::uint8_t> rgb = card(width, height, colour, code, false);
    // Painted over the finished card, within columns 8 to 231 and rows 8 to 239, so shapes touch
    // neither the frame nor the barcode band. The SKU as seed gives a design's front and demo
    // picture the same pattern.
    paintPattern(rgb, width, sku, 8, 8, width - 8, kBandTop - 8);
    return rgb;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tromo-tile-pictures CONTENT_DIR\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];
    // The folders must exist before the writes below, because neither fopen nor ofstream creates
    // them.
    for (const char* dir : {"pictures/front", "pictures/back", "pictures/demo", "config"})
        std::filesystem::create_directories(root / dir);

    // ordered_json keeps insertion order, so the output follows kDesigns; the plain json type
    // would sort the keys.
    nlohmann::ordered_json master = nlohmann::ordered_json::object();
    nlohmann::ordered_json index = nlohmann::ordered_json::object();
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    nlohmann::ordered_json barcodes = nlohmann::ordered_json::array();
    const auto entry = [&](const std::string& key, const std::string& path, const std::string& label) {
        entries.push_back({{"key", key}, {"kind", "picture"}, {"path", path}, {"labels", {label}}});
    };
    for (std::size_t i = 0; i < kDesigns.size(); ++i) {
        const Design& d = kDesigns[i];
        const std::string sku = skuOf(d);
        const int level = levelIndex(d.level);
        // First three characters of the name, two-digit year, series and level index: the first
        // row gives "Zio-23-1-7".
        const std::string slug = dashed(d.player).substr(0, 3) + "-" + d.season.substr(2, 2) + "-" +
                                 std::to_string(d.series) + "-" + std::to_string(level);
        // "Base" is an integer division: a cp of 96 gives 9.
        master[sku] = {
            {"Player", d.player},
            {"Level", d.level},
            {"Tm", d.team},
            {"Conference", "East"},
            {"Division", "Atlantic"},
            {"Season", d.season},
            {"TYPE", "Guard"},
            {"CP", d.cp},
            {"Slug", slug},
            {"Version", "First Edition"},
            {"SKU", sku},
            {"BallinVS", {"Dunk", "Block"}},
            {"SoftVS", {"Pass"}},
            {"Tromos",
             {{{"Title", "Clutch"}, {"Base", d.cp / 10}, {"Descs", {"Scores late in the game."}}}}}};
        // A new slug starts as null and push_back turns it into an array, so designs that share a
        // slug are listed together under it.
        index[slug].push_back(sku);
        const std::string code = barcodeOf(i);
        barcodes.push_back({{"SKU", sku}, {"Barcode", code}});
        const auto colour = kLevelColours[static_cast<std::size_t>(level)];
        // Front and back carry the same code. A failure returns before the config documents are
        // written, so those keep their earlier contents.
        if (!writePng(root / "pictures/front" / (sku + ".png"), kPictureWidth, kPictureHeight,
                      front(kPictureWidth, kPictureHeight, colour, code, sku)) ||
            !writePng(root / "pictures/back" / (sku + "_back.png"), kPictureWidth, kPictureHeight,
                      card(kPictureWidth, kPictureHeight, colour, code, true))) {
            std::cerr << "cannot write the pictures of " << sku << "\n";
            return 1;
        }
        // The "_back" suffix and "demo_" prefix keep the keys of one design's pictures apart.
        // Paths are relative to the content folder.
        entry(sku, "pictures/front/" + sku + ".png", "PlayerIcons");
        entry(sku + "_back", "pictures/back/" + sku + "_back.png", "tesselonBacksides");
        if (d.demo) {
            // Real codes begin with 71, so the zeros match no row of PrintedBarcodes.json.
            if (!writePng(root / "pictures/demo" / (sku + ".png"), kPictureWidth, kPictureHeight,
                          front(kPictureWidth, kPictureHeight, colour, "0000000000", sku)))
                return 1;
            entry("demo_" + sku, "pictures/demo/" + sku + ".png", "DemoIcons");
        }
    }
    // Each temporary stream is flushed and closed at the end of its statement.
    std::ofstream(root / "config/MasterTiles.json") << master.dump(2) << "\n";
    std::ofstream(root / "config/SlugSKU.json") << index.dump(2) << "\n";
    std::ofstream(root / "config/PrintedBarcodes.json") << barcodes.dump(2) << "\n";
    // The catalogue entries, for catalog.json.
    std::cout << entries.dump(2) << "\n";
    return 0;
}
