#pragma once

#include "platform/engine/Result.h"
#include "platform/vision/CameraFrame.h"

#include <string>

namespace cv {
class Mat;
}

namespace tromo::platform {

// A picture file (PNG, JPEG and whatever else OpenCV reads) as one RGB frame.
Result<CameraFrame> readPictureFrame(const std::string& path);

// An RGB frame holding a copy of an 8-bit BGR picture, the layout OpenCV reads files and devices in.
CameraFrame frameFromBgr(const cv::Mat& bgr);

} // namespace tromo::platform
