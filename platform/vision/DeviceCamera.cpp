/*
 * Finds the V4L2 camera nodes, asks their drivers what they are and picks one to use. The numbers
 * from deviceCameraNodes() go to probeDeviceCamera() one at a time, and the cameras that answer go
 * to pickDeviceCamera() as a list whose order decides between equals. A probe holds the node open
 * only while it asks, and captures nothing.
 */
#include "platform/vision/DeviceCamera.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tromo::platform {

namespace {

std::string nodePath(int index) {
    return "/dev/video" + std::to_string(index);
}

// Closes the descriptor when it goes.
struct FileDescriptor {
    explicit FileDescriptor(int opened) : fd(opened) {}
    ~FileDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    // A copy would close the same descriptor twice, and the second close could hit a file opened
    // in between under that number.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int fd;
};

// Many drivers lack a given control; the request then fails, and the caller keeps its default.
std::optional<int> readControl(int fd, std::uint32_t id) {
    v4l2_control control{};
    control.id = id;
    if (::ioctl(fd, VIDIOC_G_CTRL, &control) != 0)
        return std::nullopt;
    return control.value;
}

} // namespace

std::vector<int> deviceCameraNodes() {
    std::vector<int> nodes;
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/dev", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // A bare "video" must go here: all_of accepts an empty string, and std::stoi would throw
        // on it.
        if (!name.starts_with("video") || name.size() == 5)
            continue;
        const std::string digits = name.substr(5);
        // At most five digits, so 99999 is the largest number and std::stoi cannot overflow.
        if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
            digits.size() < 6)
            nodes.push_back(std::stoi(digits));
    }
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}

Result<DeviceCamera> probeDeviceCamera(int index) {
    const std::string path = nodePath(index);
    FileDescriptor device{::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)};
    if (device.fd < 0) {
        // Saved at once, since later calls may overwrite errno.
        const int why = errno;
        if (why == EACCES || why == EPERM)
            return Error::of(Error::Kind::Refused, "the camera may not be used (permission refused)",
                             path + ": " + std::strerror(why));
        return Error::of(Error::Kind::NotFound, "no camera " + path, std::strerror(why));
    }
    v4l2_capability caps{};
    if (::ioctl(device.fd, VIDIOC_QUERYCAP, &caps) != 0)
        return Error::of(Error::Kind::NotFound, path + " is not a video device");
    // A driver that serves several nodes tells what this one does in device_caps.
    const std::uint32_t nodeCaps =
        (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    // Single-planar and multi-planar capture both count. A metadata node has neither bit in its
    // own capabilities, even when the device as a whole does.
    if (!(nodeCaps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE)))
        return Error::of(Error::Kind::NotFound, path + " captures no pictures");

    DeviceCamera camera;
    camera.index = index;
    camera.name = reinterpret_cast<const char*>(caps.card);
    // Drivers that know where the sensor is mounted say so through the camera class controls; the
    // sensor's rotation is given counter-clockwise.
    if (const auto orientation = readControl(device.fd, V4L2_CID_CAMERA_ORIENTATION)) {
        switch (*orientation) {
        case V4L2_CAMERA_ORIENTATION_FRONT:
            camera.facing = CameraFacing::Front;
            break;
        case V4L2_CAMERA_ORIENTATION_BACK:
            camera.facing = CameraFacing::Back;
            break;
        case V4L2_CAMERA_ORIENTATION_EXTERNAL:
            camera.facing = CameraFacing::External;
            break;
        default:
            break;
        }
    }
    // Turns the counter-clockwise angle into a clockwise one and rounds down to a quarter turn: 90
    // gives 270, 0 stays 0, and 100 gives 260 and then 180.
    if (const auto rotation = readControl(device.fd, V4L2_CID_CAMERA_SENSOR_ROTATION))
        camera.rotationDegrees = ((360 - *rotation % 360) % 360) / 90 * 90;
    return camera;
}

// A back camera wins wherever it stands in the list; failing that, the first external or unknown
// one does. Front, Unknown, Back gives Back; Front, Unknown, External gives Unknown; Front alone
// gives none.
std::optional<DeviceCamera> pickDeviceCamera(const std::vector<DeviceCamera>& cameras) {
    const DeviceCamera* chosen = nullptr;
    for (const DeviceCamera& camera : cameras) {
        if (camera.facing == CameraFacing::Back)
            return camera;
        if (camera.facing != CameraFacing::Front && !chosen)
            chosen = &camera;
    }
    return chosen ? std::optional<DeviceCamera>(*chosen) : std::nullopt;
}

} // namespace tromo::platform
