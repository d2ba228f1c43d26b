/*
 * Checks how the frame rate an app asks for becomes the length of a real-time frame, and that
 * zero, a negative number or no wish gives 60 frames a second.
 */
#include "platform/desktop/RealTimeFrame.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"

#include <gtest/gtest.h>

namespace tromo::platform {
namespace {

using std::chrono::microseconds;

TEST(RealTimeFrame, TheAppsTargetRateSetsTheFrameAndNoneLeavesTheDesktopsOwn) {
    Engine engine;
    EXPECT_EQ(Application::targetFrameRate(), Application::kPlatformFrameRate) << "no wish at start";
    EXPECT_EQ(realTimeFramePeriod(Application::targetFrameRate()), microseconds(16667));
    Application::setTargetFrameRate(30);
    EXPECT_EQ(realTimeFramePeriod(engine.clock().targetFrameRate), microseconds(33333));
    Application::setTargetFrameRate(24);
    // 1000000 / 24 is 41666.67, so the period is rounded to the nearest microsecond, not cut off.
    EXPECT_EQ(realTimeFramePeriod(Application::targetFrameRate()), microseconds(41667));
    Application::setTargetFrameRate(0);
    EXPECT_EQ(Application::targetFrameRate(), Application::kPlatformFrameRate) << "zero is no rate";
    EXPECT_EQ(realTimeFramePeriod(-7), microseconds(16667));
}

} // namespace
} // namespace tromo::platform
