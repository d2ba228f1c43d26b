#pragma once

#include "platform/engine/Result.h"
#include "platform/vision/CameraSource.h"

#include <functional>
#include <memory>
#include <string>

namespace tromo::platform {

// How a source made from files hands out its frames. A device camera always runs in real time.
enum class FramePacing {
    // Frame i is due i / rate seconds after start() by the options' clock. A take gives the newest due
    // frame not taken yet (older due ones are dropped) and, if the grabbing thread has not read it yet,
    // waits for it. What a run sees depends only on the clock's readings, never on how fast the machine
    // is: the pacing of headless runs and tests.
    Clocked,
    // The grabbing thread reads frames as wall time passes, skipping those it is too slow for, and a take
    // never waits: the pacing of a window.
    RealTime,
};

struct CameraOptions {
    FramePacing pacing = FramePacing::Clocked;
    // Seconds, read by Clocked pacing on the thread that takes frames: the engine's unscaled time in the
    // app, a variable in tests. None: the steady clock.
    std::function<double()> clock;
};

// Opens the source called `name`, in the form `--camera` takes:
//   "N"               the device camera /dev/videoN
//   "synthetic:FILE"  the synthetic scene of the scenario FILE
//   a folder          the pictures in it, in file name order, at 30 frames a second
//   a picture file    that picture at 30 frames a second, like a camera held still over it
//   another file      a video, at its own frame rate
//   ""                the device's first camera that does not face the user, back cameras first
// Devices, pictures, videos and folders are read from start() on: a missing or refused device and an
// unreadable file are the source's status then. A synthetic scenario is read here, so a broken one is an
// error here, as is a `name` that names nothing at all.
Result<std::unique_ptr<CameraSource>> openCameraSource(const std::string& name, CameraOptions options = {});

} // namespace tromo::platform
