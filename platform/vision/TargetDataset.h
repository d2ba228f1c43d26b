#pragma once

#include "platform/engine/Result.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tromo::platform {

// One image target: a picture's name, its printed size and the features the tracker recognises it by.
struct TargetFeatures {
    std::string name;  // the picture's file name without its extension
    double width = 0;  // printed width, in the dataset's unit
    double height = 0; // printed height: the width times the picture's aspect ratio
    int pictureWidth = 0, pictureHeight = 0;
    std::vector<std::array<float, 2>> points; // feature positions in picture pixels
    std::vector<std::uint8_t> descriptors;    // kDescriptorBytes per point, in the order of `points`
    std::vector<std::uint8_t> picture;        // the picture in grey, PNG-encoded: the template a found
                                              // target is followed by, decoded only once it is found
};

// A set of image targets as two files: NAME.xml lists each target's name and printed size for people and
// for other tools; NAME.dat holds the features, versioned and checksummed, so a damaged or cut-off file
// reads as an error and never as a smaller set.
struct TargetDataset {
    static constexpr int kDescriptorBytes = 32; // ORB
    static constexpr std::uint32_t kFormatVersion = 1;

    std::string name;
    std::vector<TargetFeatures> targets;

    // `basePath` is NAME without an extension, e.g. ".../TrackerDatasets/TromoHVL".
    static Result<TargetDataset> load(const std::string& basePath);
    // Writes NAME.xml and NAME.dat; none when both were written.
    std::optional<Error> save(const std::string& basePath) const;

    // The bytes of the two files, as save() writes them.
    std::string xmlText() const;
    std::string datBytes() const;
};

// The features of one picture (any format OpenCV reads) printed `width` units wide.
Result<TargetFeatures> extractTargetFeatures(const std::string& picturePath, const std::string& name,
                                             double width);

// A dataset of every picture in `picturesDir` (sorted by file name), each printed `width` units wide.
Result<TargetDataset> buildTargetDataset(const std::string& picturesDir, const std::string& name,
                                         double width);

} // namespace tromo::platform
