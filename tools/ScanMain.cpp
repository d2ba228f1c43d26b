// tromo-scan: reads the barcodes in picture files, with the decoder the app scans tiles with.
//
//     tromo-scan FILE...
//
// Prints "FILE: FORMAT TEXT" for each code found in a file (dark-on-light ones first) or "FILE: none".
// A file that is not a readable picture is reported on stderr and makes the exit status 1.

#include "platform/vision/BarcodeDecoder.h"
#include "platform/vision/PictureFrames.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    using namespace tromo::platform;
    if (argc < 2) {
        std::fputs("usage: tromo-scan FILE...\n", stderr);
        return 2;
    }
    const BarcodeDecoder decoder;
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string file = argv[i];
        auto picture = readPictureFrame(file);
        if (!picture.ok()) {
            std::fprintf(stderr, "tromo-scan: %s\n", picture.error().message.c_str());
            status = 1;
            continue;
        }
        const auto codes = decoder.decodeAll(picture.value());
        if (codes.empty())
            std::printf("%s: none\n", file.c_str());
        for (const Barcode& code : codes)
            std::printf("%s: %s %s\n", file.c_str(), code.format.c_str(), code.text.c_str());
    }
    return status;
}
