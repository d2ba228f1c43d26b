#pragma once

#include "platform/engine/Result.h"
#include "platform/vision/CameraSource.h"
#include "platform/vision/CameraSources.h"
#include "platform/vision/SyntheticScene.h"

#include <memory>
#include <string>

namespace tromo::platform {

// A synthetic scene played as a camera, and the scene itself for its ground truth.
struct SyntheticCamera {
    std::unique_ptr<CameraSource> source;
    // A delivered frame's `index` is its index in the scene, so `scene->render(frame.index).truth` is the
    // truth of that frame. The scene renders from the source's grabbing thread too; it holds no state that
    // rendering changes.
    std::shared_ptr<const SyntheticScene> scene;
};

// Plays the scenario once, from its first frame to its last, at its frame rate and paced as the options
// say (Clocked: repeatable by the options' clock; RealTime: a worker thread keeping wall time), then ends.
Result<SyntheticCamera> openSyntheticCamera(const std::string& scenarioPath, CameraOptions options = {});

// The source alone, as `--camera synthetic:FILE` opens it.
Result<std::unique_ptr<CameraSource>> openSyntheticCameraSource(const std::string& scenarioPath,
                                                                CameraOptions options = {});

} // namespace tromo::platform
