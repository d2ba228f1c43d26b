/*
 * Tests picking in the scene: rays against box colliders, and the camera's conversion between
 * world points and screen positions. The fixture keeps an engine alive and makes boxes from a
 * position, size, rotation and scale. Expected distances and angles come from plain geometry, so
 * they hold whatever method the collider or camera uses.
 */
#include "platform/render/Collider.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using namespace tromo::platform;

namespace {

struct Colliders : ::testing::Test {
    Engine engine;

    // The object has no parent, so its local values are also its world values. The collider's size
    // is in the object's own units and is multiplied by the scale: size 1 with scale 2 is 2 units
    // wide.
    BoxCollider& box(Vector3 at, Vector3 size, Quaternion turn = Quaternion::identity(),
                     Vector3 scale = Vector3::one()) {
        GameObject& object = GameObject::Create("Box");
        object.transform().localPosition = at;
        object.transform().localRotation = turn;
        object.transform().localScale = scale;
        BoxCollider& collider = object.AddComponent<BoxCollider>();
        collider.size = size;
        return collider;
    }
};

TEST_F(Colliders, ARayHitsTheNearestBoxThatItsObjectTurnsAndScales) {
    // The far box is created first, so a raycast that returned the first collider it came across
    // would fail.
    BoxCollider& far = box({0, 0, 10}, {2, 2, 2});
    BoxCollider& near = box({0, 0, 5}, {1, 1, 1}, Quaternion::Euler(0, 45, 0), {2, 1, 2});
    const Ray ahead{{0, 0, 0}, {0, 0, 1}};
    auto hit = Physics::Raycast(ahead);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &near);
    // Scaled to 2 and turned by 45 degrees, the near box's corner points at the ray: sqrt(2) units deep.
    EXPECT_NEAR(hit->distance, 5 - std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(hit->point.z, 5 - std::sqrt(2.0f), 1e-4f);

    // The near box starts about 3.59 along the ray, so a limit of 3 stops short of it.
    EXPECT_FALSE(Physics::Raycast(ahead, 3)) << "beyond the distance asked for";
    // Colliders of inactive objects are passed over, which lets the ray through to the box behind.
    near.gameObject().SetActive(false);
    hit = Physics::Raycast(ahead);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &far);
    // The centre is at 10 and half the depth is 1, so the front face is at 9.
    EXPECT_NEAR(hit->distance, 9, 1e-4f);
    // The far box reaches up to y = 1, and this ray runs level at 1.5.
    EXPECT_FALSE(Physics::Raycast({{0, 1.5f, 0}, {0, 0, 1}})) << "above the far box";
    EXPECT_FALSE(Physics::Raycast({{0, 0, 0}, {0, 0, -1}})) << "behind the ray";
}

TEST_F(Colliders, TheCameraRayThroughAPointsScreenPositionMeetsThePoint) {
    GameObject& eye = GameObject::Create("Camera");
    eye.transform().localPosition = {1, 4, -2};
    eye.transform().localRotation = Quaternion::Euler(50, -20, 0);
    Camera& camera = eye.AddComponent<Camera>();
    camera.fieldOfView = 60;
    const Vector3 target{0.3f, 0.2f, 1.1f};
    // Both conversions have to agree on which part of the screen the view covers, so the round
    // trip is made without and with a camera picture.
    for (bool withPicture : {false, true}) {
        // A landscape camera picture shown whole in the portrait screen spans less than its height.
        camera.backgroundTexture = withPicture ? std::make_shared<RenderTexture>(640, 480, 0) : nullptr;
        const Vector3 screen = camera.WorldToScreenPoint(target);
        EXPECT_GT(screen.z, 0);
        const Ray ray = camera.ScreenPointToRay({screen.x, screen.y});
        // A point at the target's distance along the ray is the target only if the ray has the
        // right direction and a direction of unit length.
        const Vector3 along = ray.GetPoint(Vector3::Distance(ray.origin, target));
        EXPECT_NEAR(Vector3::Distance(along, target), 0, 1e-3f) << withPicture;
    }
    // The centre of the screen looks straight ahead; the top edge is half the field of view up.
    camera.backgroundTexture = nullptr;
    eye.transform().localRotation = Quaternion::identity();
    const Ray centre = camera.ScreenPointToRay({Screen::width() / 2.0f, Screen::height() / 2.0f});
    EXPECT_NEAR(centre.direction.z, 1, 1e-5f);
    // Screen positions count upwards from the bottom, so the full height is the top edge; half of
    // the 60 degree field of view is 30.
    const Ray top = camera.ScreenPointToRay({Screen::width() / 2.0f, static_cast<float>(Screen::height())});
    EXPECT_NEAR(std::atan2(top.direction.y, top.direction.z) * 180 / 3.14159265f, 30, 1e-3f);
    camera.backgroundTexture = std::make_shared<RenderTexture>(640, 480, 0);
    // 640 x 480 fitted to 1080 wide is 810 high: its top edge lies 405 pixels above the centre.
    const Ray pictureTop = camera.ScreenPointToRay({Screen::width() / 2.0f, Screen::height() / 2.0f + 405});
    EXPECT_NEAR(std::atan2(pictureTop.direction.y, pictureTop.direction.z) * 180 / 3.14159265f, 30, 1e-3f);
}

} // namespace
