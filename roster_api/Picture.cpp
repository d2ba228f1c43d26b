#include "roster_api/Picture.h"

#include "data/NameMatching.h"

#include <cctype>
#include <cstdint>
#include <filesystem>

namespace tromo {
namespace {

std::uint32_t bigEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

} // namespace

platform::Result<Picture> Picture::fromContent(const platform::ContentEntry& entry, std::string_view bytes) {
    static constexpr std::string_view signature = "\x89PNG\r\n\x1a\n";
    // The signature, then the IHDR chunk: length, type, width, height.
    if (bytes.size() < 24 || bytes.substr(0, 8) != signature || bytes.substr(12, 4) != "IHDR") {
        return platform::Error::badData("not a PNG picture");
    }
    Picture picture;
    // The asset's name is its file name without the extension, so that a demo picture and a front
    // picture can both be named by their SKU under different catalogue keys.
    picture.name = std::filesystem::path(entry.path).stem().string();
    if (picture.name.empty())
        picture.name = entry.key;
    picture.simpleName = simplify(picture.name);
    picture.width = static_cast<int>(bigEndian32(bytes, 16));
    picture.height = static_cast<int>(bigEndian32(bytes, 20));
    return picture;
}

Picture Picture::named(std::string name, int width, int height) {
    Picture picture{std::move(name), width, height, {}};
    picture.simpleName = simplify(picture.name);
    return picture;
}

std::string Picture::simplify(std::string_view text) {
    std::string simple = Utils::simpleString(text, "");
    for (char& c : simple)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return simple;
}

} // namespace tromo
