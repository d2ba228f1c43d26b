/*
 * Drives the plane tracker through simulated rooms with a virtual camera, without a real device.
 * Each test places the camera, lets the tracker update for some simulated seconds, and then reads
 * planes, raycast hits or light estimates. Detection builds up over updates and is kept in the
 * tracker, so the order of camera moves and runs matters. The last test checks that the room
 * reader refuses malformed descriptions.
 */
#include "platform/planes/PlaneTracker.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace tromo::platform;

namespace {

constexpr float kFrame = 1.0f / 30;

// Steps in frames of 1/30 second rather than in one large update, since detection depends on time
// spent in view: 0.3 seconds is about nine updates. Time adds up over successive calls on the same
// tracker.
void run(PlaneTracker& tracker, float seconds) {
    for (float t = 0; t < seconds; t += kFrame)
        tracker.update(kFrame);
}

// Gives the first plane of that alignment, or null if none is known. The pointer leads into the
// tracker's own planes, so the tests look it up again after further updates.
const TrackedPlane* planeWith(const PlaneTracker& tracker, PlaneAlignment alignment) {
    for (const TrackedPlane& plane : tracker.planes())
        if (plane.alignment == alignment)
            return &plane;
    return nullptr;
}

// A wide floor with a low partition standing on it.
SimulatedRoom partitionRoom() {
    return SimulatedRoom::fromJson(nlohmann::json::parse(R"({
        "surfaces": [
            { "name": "floor", "kind": "floor", "center": [0, 0, 0], "size": [10, 10] },
            { "name": "partition", "kind": "wall", "center": [0, 0.5, 1], "size": [1, 1], "normal": [0, 0, -1] }
        ] })"))
        .value();
}

TEST(PlaneTracker, APlaneIsKnownOnlyAfterBeingInViewAWhileAndThenGrows) {
    PlaneTracker tracker(SimulatedRoom::defaultRoom());
    // The last two values are yaw and pitch in degrees; a positive pitch looks down, here 60
    // degrees towards the floor.
    tracker.camera() = VirtualCamera{{-1, 1.4f, -1.5f}, 0, 60};
    run(tracker, 0.3f);
    EXPECT_TRUE(tracker.planes().empty()) << "not in view long enough";
    EXPECT_TRUE(tracker.raycast({0.5f, 0.5f}).empty()) << "nothing detected, nothing hit";

    run(tracker, 0.4f);
    const TrackedPlane* floor = planeWith(tracker, PlaneAlignment::HorizontalUp);
    ASSERT_TRUE(floor);
    // The size is copied before the next run, because the comparison needs the value from before
    // the plane grew.
    const Vector2 early = floor->size;
    run(tracker, 2);
    floor = planeWith(tracker, PlaneAlignment::HorizontalUp);
    ASSERT_TRUE(floor);
    EXPECT_GT(floor->size.x * floor->size.y, early.x * early.y) << "the plane grows while in view";
    EXPECT_LE(floor->size.x, 4.0f) << "never beyond the floor itself";
    EXPECT_LE(floor->size.y, 5.0f);
    EXPECT_FALSE(planeWith(tracker, PlaneAlignment::HorizontalDown)) << "the ceiling was never in view";

    // Looking up for a while finds the ceiling too; the floor stays known out of view.
    const int floorId = floor->trackableId;
    tracker.camera().pitch = -70;
    run(tracker, 1);
    ASSERT_TRUE(planeWith(tracker, PlaneAlignment::HorizontalDown));
    ASSERT_TRUE(planeWith(tracker, PlaneAlignment::HorizontalUp));
    EXPECT_EQ(planeWith(tracker, PlaneAlignment::HorizontalUp)->trackableId, floorId);
}

TEST(PlaneTracker, RaycastsListEveryDetectedPlaneOnTheRayNearestFirstWithItsAlignment) {
    PlaneTracker tracker(partitionRoom());
    // High above the partition the camera sees the floor on both sides of it (the partition edge-on, so
    // not at all); then it looks at the partition from in front.
    tracker.camera() = VirtualCamera{{0, 4, 1}, 0, 89};
    // Only the floor may be known at this point, which proves that a surface seen edge-on is not
    // detected.
    run(tracker, 1.5f);
    ASSERT_EQ(tracker.planes().size(), 1u);
    tracker.camera() = VirtualCamera{{0, 1.6f, -0.5f}, 0, 40};
    run(tracker, 2);
    ASSERT_EQ(tracker.planes().size(), 2u);

    // From 1.6 high and 1.5 in front of the partition, a 25 degree slope drops about 0.7, so the
    // ray meets the partition at a height of 0.9, under its top at 1. Carried on, it reaches the
    // floor near z = 2.9.
    tracker.camera().pitch = 25; // the middle of the view falls on the partition, the floor lies behind it
    const auto hits = tracker.raycast({0.5f, 0.5f});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].alignment, PlaneAlignment::Vertical);
    EXPECT_EQ(hits[1].alignment, PlaneAlignment::HorizontalUp);
    EXPECT_LT(hits[0].distance, hits[1].distance);
    EXPECT_NEAR(hits[0].position.z, 1.0f, 1e-3f);
    EXPECT_NEAR(hits[1].position.y, 0.0f, 1e-3f);
    EXPECT_GT(hits[1].position.z, 1.0f) << "the floor hit lies beyond the partition";

    // At 50 degrees the ray reaches the floor after about 1.34, near z = 0.84, short of the
    // partition at z = 1.
    tracker.camera().pitch = 50; // the floor in front of the partition
    const auto floorOnly = tracker.raycast({0.5f, 0.5f});
    ASSERT_EQ(floorOnly.size(), 1u);
    EXPECT_EQ(floorOnly[0].alignment, PlaneAlignment::HorizontalUp);
    // The distance is measured along the ray from the camera, not along the floor.
    EXPECT_NEAR(floorOnly[0].distance, Vector3::Distance(tracker.camera().position, floorOnly[0].position),
                1e-4f);
}

TEST(PlaneTracker, AResetForgetsEveryPlaneAndDetectionStartsAnew) {
    PlaneTracker tracker(SimulatedRoom::defaultRoom());
    run(tracker, 1.5f);
    ASSERT_FALSE(tracker.planes().empty());
    std::vector<int> before;
    for (const TrackedPlane& plane : tracker.planes())
        before.push_back(plane.trackableId);

    tracker.reset();
    EXPECT_TRUE(tracker.planes().empty());
    EXPECT_TRUE(tracker.raycast({0.5f, 0.5f}).empty());
    // The same 0.3 seconds that were too short for a new tracker must be too short after a reset,
    // so no time in view may carry over.
    run(tracker, 0.3f);
    EXPECT_TRUE(tracker.planes().empty()) << "detection takes its time again";
    run(tracker, 1.2f);
    ASSERT_FALSE(tracker.planes().empty());
    for (const TrackedPlane& plane : tracker.planes())
        EXPECT_EQ(std::count(before.begin(), before.end(), plane.trackableId), 0) << "new planes, new ids";
}

TEST(PlaneTracker, LightEstimatesCarryWhatTheRoomGivesAndBrightnessFollowsTheView) {
    PlaneTracker tracker(SimulatedRoom::defaultRoom());
    // Light needs no time to build up: a single update fills the estimate.
    tracker.update(kFrame);
    const LightEstimate& estimate = tracker.lightEstimate();
    ASSERT_TRUE(estimate.averageBrightness && estimate.averageColorTemperature && estimate.colorCorrection &&
                estimate.mainLightDirection);
    EXPECT_EQ(*estimate.averageColorTemperature, 5200.0f);
    EXPECT_EQ(*estimate.colorCorrection, *Color::fromHex("#FFF4E8"));

    // The light shines forward and down: looking back towards it reads brighter than looking along it.
    tracker.camera().yaw = 180;
    tracker.camera().pitch = -40;
    // The estimate is worked out during an update, so moving the camera has to be followed by one
    // before the brightness is read.
    tracker.update(kFrame);
    const float towards = *tracker.lightEstimate().averageBrightness;
    tracker.camera().yaw = 0;
    tracker.camera().pitch = 40;
    tracker.update(kFrame);
    EXPECT_GT(towards, *tracker.lightEstimate().averageBrightness);

    // This room gives a colour temperature and nothing else about its light. The other estimates
    // must stay empty instead of taking a default, so that a caller can tell "not given" from a
    // value. An empty surface list is accepted.
    PlaneTracker dim(
        SimulatedRoom::fromJson(
            nlohmann::json::parse(R"({ "surfaces": [], "light": { "colorTemperature": 3000 } })"))
            .value());
    dim.update(kFrame);
    EXPECT_FALSE(dim.lightEstimate().averageBrightness);
    EXPECT_FALSE(dim.lightEstimate().colorCorrection);
    EXPECT_FALSE(dim.lightEstimate().mainLightDirection);
    EXPECT_EQ(dim.lightEstimate().averageColorTemperature, 3000.0f);
}

TEST(SimulatedRoom, ABrokenDescriptionSaysWhatIsWrong) {
    const auto unknown = SimulatedRoom::fromJson(nlohmann::json::parse(
        R"({ "surfaces": [ { "kind": "roof", "center": [0, 0, 0], "size": [1, 1] } ] })"));
    ASSERT_FALSE(unknown);
    // The message has to repeat the unknown kind, so that whoever wrote the room can find it.
    EXPECT_NE(unknown.error().message.find("roof"), std::string::npos);
    // A normal pointing straight up contradicts the kind "wall", whose surface must stand upright.
    const auto tiltedWall = SimulatedRoom::fromJson(nlohmann::json::parse(
        R"({ "surfaces": [ { "kind": "wall", "center": [0, 1, 0], "size": [1, 1], "normal": [0, 1, 0] } ] })"));
    EXPECT_FALSE(tiltedWall);
    EXPECT_FALSE(SimulatedRoom::fromJson(nlohmann::json::parse(R"({ "walls": [] })")));
}

} // namespace
