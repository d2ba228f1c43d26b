/*
 * Checks which of several device cameras is picked by the way it faces, and how a missing device
 * is reported. The picking runs on made-up lists, so it needs no hardware. A missing device is a
 * NotFound error when probed, but a NoCamera status when opened as a source and started.
 */
#include "platform/vision/DeviceCamera.h"

#include "platform/vision/CameraSources.h"

#include <gtest/gtest.h>

using namespace tromo::platform;

TEST(DeviceCamera, PicksTheFirstBackCameraElseOneNotKnownToFaceTheUser) {
    const DeviceCamera front{0, "front", CameraFacing::Front, 270};
    const DeviceCamera unknown{2, "usb", CameraFacing::Unknown, 0};
    const DeviceCamera external{3, "dock", CameraFacing::External, 0};
    const DeviceCamera back{4, "rear", CameraFacing::Back, 90};
    const DeviceCamera secondBack{6, "rear wide", CameraFacing::Back, 90};
    // The expected numbers are device indices, not list positions: in the first case the pick is
    // 4, at position 2. A front camera alone gives no pick.
    const struct {
        std::vector<DeviceCamera> cameras;
        std::optional<int> picked;
    } cases[] = {
        {{front, unknown, back, secondBack}, 4},
        {{front, external, unknown}, 3},
        {{front}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto picked = pickDeviceCamera(c.cameras);
        EXPECT_EQ(picked ? std::optional<int>(picked->index) : std::nullopt, c.picked);
    }
}

TEST(DeviceCamera, AMissingDeviceIsNoCameraNeverACrash) {
    const auto probed = probeDeviceCamera(9999);
    ASSERT_FALSE(probed.ok());
    EXPECT_EQ(probed.error().kind, tromo::platform::Error::Kind::NotFound);

    auto source = openCameraSource("9999");
    ASSERT_TRUE(source.ok()) << "a device is only looked at when it starts";
    EXPECT_EQ(source.value()->start(), CameraStatus::NoCamera);
    EXPECT_EQ(source.value()->status(), CameraStatus::NoCamera);
    EXPECT_EQ(source.value()->statusText(), "no camera /dev/video9999");
    EXPECT_EQ(source.value()->takeNewestFrame(), std::nullopt);
}
