/*
 * Ties the plane tracker to the scene. Awake builds the tracker from the room description, Start
 * optionally draws the room, and each Update moves the virtual camera, runs the tracker and copies
 * the resulting pose to the scene's camera. The pose flows from the virtual camera to the scene
 * while the field of view flows the other way, so moving the scene camera directly is overwritten
 * in the next frame.
 */
#include "platform/planes/ARSession.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"

#include <algorithm>

namespace tromo::platform {

void ARSession::bind(TypeBuilder<ARSession>& b) {
    b.TROMO_FIELD(room).TROMO_FIELD(arCamera).TROMO_FIELD(driveByInput).TROMO_FIELD(walkSpeed);
    b.TROMO_FIELD(turnSpeed).TROMO_FIELD(lookDegreesPerPixel).TROMO_FIELD(showRoom).TROMO_FIELD(roomMaterial);
    b.TROMO_METHOD(Reset);
}

// Each path fills tracker_, which the other methods and tracker() dereference unchecked, so none
// of them may be used before this has run.
void ARSession::Awake() {
    if (room.is_null()) {
        tracker_.emplace(SimulatedRoom::defaultRoom());
        return;
    }
    auto described = SimulatedRoom::fromJson(room);
    if (!described) {
        Log::error("AR session: the room description is broken, using the default room: " +
                   described.error().describe());
        tracker_.emplace(SimulatedRoom::defaultRoom());
        return;
    }
    tracker_.emplace(std::move(described).value());
}

void ARSession::Start() {
    if (showRoom)
        buildRoomView();
}

void ARSession::buildRoomView() {
    GameObject& view = GameObject::Create("Simulated Room", &gameObject());
    for (const RoomSurface& surface : tracker_->room().surfaces) {
        GameObject& quad = GameObject::Create(surface.name, &view);
        quad.transform().setPosition(surface.center);
        quad.transform().setRotation(surface.rotation());
        auto& renderer = quad.AddComponent<MeshRenderer>();
        renderer.mesh.primitive = Mesh::Primitive::Quad;
        // Surfaces store half extents, while the mesh takes full ones: a half size of 2 by 1.5
        // gives a quad of 4 by 3.
        renderer.mesh.size = {surface.halfSize.x * 2, surface.halfSize.y * 2, 0};
        // Each quad gets its own copy, so a change to one quad's material leaves the others and
        // roomMaterial alone.
        if (roomMaterial)
            renderer.setMaterial(std::make_shared<Material>(*roomMaterial));
    }
}

std::vector<PlaneRaycastHit> ARSession::Raycast(Vector2 viewportPoint) const {
    return tracker_->raycast(viewportPoint);
}

// The room and the virtual camera's pose are kept; only the tracking state goes.
void ARSession::Reset() {
    tracker_->reset();
    Log::info("AR session reset");
}

void ARSession::driveCamera() {
    VirtualCamera& camera = tracker_->camera();
    const float dt = Time::deltaTime();
    // Yields 1, 0 or -1: opposite keys cancel out, and holding both keys of one direction is no
    // faster. A direction with a single key passes it twice.
    const auto axis = [](KeyCode plus, KeyCode plusToo, KeyCode minus, KeyCode minusToo) {
        return (Input::GetKey(plus) || Input::GetKey(plusToo) ? 1.0f : 0.0f) -
               (Input::GetKey(minus) || Input::GetKey(minusToo) ? 1.0f : 0.0f);
    };
    const float walk = axis(KeyCode::W, KeyCode::Up, KeyCode::S, KeyCode::Down);
    const float side = axis(KeyCode::D, KeyCode::D, KeyCode::A, KeyCode::A);
    const float turn = axis(KeyCode::Right, KeyCode::Right, KeyCode::Left, KeyCode::Left);
    camera.walk(walk * walkSpeed * dt, side * walkSpeed * dt);
    camera.look(turn * turnSpeed * dt, 0);

    // The mouse moves without a button held, so the look follows only the motion while the right button
    // is down; the left button stays the finger.
    if (!Input::GetKey(KeyCode::MouseRight)) {
        // Forgetting the last position makes the next drag start at its own first sample;
        // otherwise the view would jump by the distance the pointer moved in between.
        lookFrom_.reset();
        return;
    }
    for (const PointerSample& sample : Engine::current().input().pointerSamples()) {
        if (lookFrom_) {
            // At 0.2 degrees per pixel, a drag of 50 pixels right and 10 up changes yaw by 10 and
            // pitch by -2.
            const Vector2 moved = sample.position - *lookFrom_;
            // Screen y grows upwards, pitch grows looking down.
            camera.look(moved.x * lookDegreesPerPixel, -moved.y * lookDegreesPerPixel);
        }
        lookFrom_ = sample.position;
    }
}

void ARSession::Update() {
    if (driveByInput)
        driveCamera();
    Camera* camera = arCamera ? arCamera.get() : Camera::main();
    VirtualCamera& virtualCamera = tracker_->camera();
    // Aspect and field of view are set before the tracker runs, since they decide which surface
    // points are in view. The lower bound of 1 avoids a division by zero height.
    virtualCamera.aspect =
        static_cast<float>(Screen::width()) / static_cast<float>(std::max(1, Screen::height()));
    if (camera)
        virtualCamera.fieldOfView = camera->fieldOfView;
    tracker_->update(Time::deltaTime());
    if (camera) {
        camera->transform().setPosition(virtualCamera.position);
        camera->transform().setRotation(virtualCamera.rotation());
    }
    // Comes last, so listeners find this frame's planes and the scene camera already moved.
    frameReceived.invoke(tracker_->lightEstimate());
}

} // namespace tromo::platform
