/*
 * Writes a picture to a JPEG file through libjpeg, one row at a time, and reports failures to
 * create or write the file as errors.
 */
#include "platform/share/JpegFile.h"

#include <algorithm>
#include <cstdio>
#include <jpeglib.h>
#include <memory>
#include <vector>

namespace tromo::platform {

Result<Done> writeJpegFile(const std::string& path, const Picture& picture, int quality) {
    if (picture.isEmpty())
        return Error::client("no picture to encode");
    // Closes the file on every return below.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file)
        return Error::client("the picture file could not be created: " + path);

    jpeg_compress_struct jpeg{};
    jpeg_error_mgr errors{};
    // Set before the compressor is created, because creation can already report an error.
    jpeg.err = jpeg_std_error(&errors);
    // libjpeg's default error handler ends the process; a picture we made ourselves never trips it, and
    // a full disk shows as a short file, checked below.
    jpeg_create_compress(&jpeg);
    jpeg_stdio_dest(&jpeg, file.get());
    jpeg.image_width = static_cast<JDIMENSION>(picture.width);
    jpeg.image_height = static_cast<JDIMENSION>(picture.height);
    jpeg.input_components = 3;
    jpeg.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so they come after it, and the quality comes after
    // them because they would reset it.
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&jpeg, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(picture.width) * 3);
    // libjpeg advances next_scanline as it takes rows, so the loop needs no counter of its own.
    while (jpeg.next_scanline < jpeg.image_height) {
        const int y = static_cast<int>(jpeg.next_scanline);
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = picture.pixel(x, y);
            // Packs three bytes per pixel without gaps: pixel 2 fills bytes 6 to 8.
            std::copy(p, p + 3, row.begin() + x * 3);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&jpeg, rows, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    // Flushing pushes out what stdio still buffers, so a late write failure shows here; the result
    // of the closing fclose is not seen.
    if (std::fflush(file.get()) != 0 || std::ferror(file.get()))
        return Error::client("the picture file could not be written: " + path);
    return Done{};
}

} // namespace tromo::platform
