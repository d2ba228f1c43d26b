#pragma once

#include "platform/engine/Result.h"
#include "platform/vision/CameraFrame.h"
#include "platform/vision/SyntheticScene.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tromo::tools {

// One tile placed in front of the camera, optionally with a grey card covering a share of its face.
struct TilePlacement {
    std::size_t picture = 0;    // index into TileViews::names()
    platform::TargetPose pose;  // tile frame to camera frame, in tile widths
    double coveredFraction = 0; // share of the tile's width covered from its left edge
};

// Camera pictures of tile faces at exact poses over a cluttered background: the tracker's benchmarks and
// its tests until scripted scenes take over. Deterministic for a given seed.
class TileViews {
public:
    // `unit`: the tile's width in the units the truth is reported in, the width a dataset of the same
    // pictures declares, so that truth and tracked poses compare as they are.
    static platform::Result<std::unique_ptr<TileViews>> load(const std::string& picturesDir, double unit = 1.0);
    ~TileViews();

    const std::vector<std::string>& names() const;
    // A frame of `width` x `height` RGB pixels with the truth of every tile in front of the camera; `seed`
    // varies the noise. The visible fraction is coarse: 1 for a whole uncovered tile, less the covered share,
    // one half for a tile cut by the picture's edge, 0 for a tile outside it.
    platform::SyntheticFrame render(const std::vector<TilePlacement>& tiles, int width, int height,
                                    const platform::CameraIntrinsics& camera, unsigned seed) const;

    // Writes `count` pictures of made-up designs into `dir` (240 x 320, a card with its own pattern and a
    // blank barcode band, like the sample fronts), named design-0000.png on: datasets of any size.
    static std::optional<platform::Error> writeMadeUpDesigns(const std::string& dir, int count);

private:
    struct Impl;
    explicit TileViews(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace tromo::tools
