/*
 * Decodes a GIF with giflib so that tests can check a file by its contents. The whole file is read
 * at once, and each stored image becomes a picture of the full screen size, started from a blank
 * one and not from the frame before. A file that cannot be opened or decoded gives the default
 * result, with zero sizes and empty lists.
 */
#pragma once

#include "platform/gif/Picture.h"

#include <filesystem>
#include <gif_lib.h>
#include <string>
#include <vector>

namespace tromo::testing {

// A GIF file as giflib reads it back: its size, its frames with their delays (hundredths of a second) and
// pictures, and whether it loops.
struct ReadGif {
    int width = 0, height = 0, frames = 0;
    std::vector<int> delays;
    std::vector<platform::Picture> pictures;
    bool loops = false;
};

inline ReadGif readGif(const std::filesystem::path& path) {
    ReadGif out;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif)
        return out;
    if (DGifSlurp(gif) == GIF_OK) {
        out.width = gif->SWidth;
        out.height = gif->SHeight;
        out.frames = gif->ImageCount;
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            GraphicsControlBlock control{};
            // A frame without a graphics control block adds no delay, so delays can be shorter
            // than pictures.
            if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK)
                out.delays.push_back(control.DelayTime);
            for (int e = 0; e < image.ExtensionBlockCount; ++e) {
                const ExtensionBlock& block = image.ExtensionBlocks[e];
                // The looping extension is known by its 11-byte name; the repeat count stored
                // after it is not read.
                if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                    std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0")
                    out.loops = true;
            }
            // Each frame as drawn on the whole screen, through its own colour map or the file's.
            const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
            platform::Picture picture = platform::Picture::blank(out.width, out.height);
            for (int y = 0; y < image.ImageDesc.Height && map; ++y)
                for (int x = 0; x < image.ImageDesc.Width; ++x) {
                    // The raster is packed by the frame's width, not the screen's: in a frame 10
                    // wide at Left 5, Top 2, the pixel at x 3, y 1 is entry 13 and lands at (8,
                    // 3).
                    const int index = image.RasterBits[y * image.ImageDesc.Width + x];
                    const int sx = image.ImageDesc.Left + x, sy = image.ImageDesc.Top + y;
                    // An index past the colour map or a spot off the screen is skipped, leaving
                    // the picture as it was there.
                    if (index >= map->ColorCount || sx >= out.width || sy >= out.height)
                        continue;
                    std::uint8_t* px = picture.pixel(sx, sy);
                    px[0] = map->Colors[index].Red;
                    px[1] = map->Colors[index].Green;
                    px[2] = map->Colors[index].Blue;
                    px[3] = 255;
                }
            out.pictures.push_back(std::move(picture));
        }
    }
    DGifCloseFile(gif, &error);
    return out;
}

} // namespace tromo::testing
