#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/planes/PlaneTracker.h"
#include "platform/render/Material.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace tromo::platform {

class Camera;

// The AR session of a scene: a plane tracker over a simulated room, whose virtual camera the scene's AR
// camera follows. On the desktop the keys move it (W/S or Up/Down walk, A/D step aside, Left/Right
// turn) and dragging with the right mouse button looks around; tests move `tracker().camera()` by
// script. Each frame it tracks, moves the AR camera and reports the frame's light estimate.
class ARSession : public Component {
    TROMO_COMPONENT(ARSession)
public:
    // The room, as SimulatedRoom reads it; none: the default room.
    nlohmann::json room;
    Ref<Camera> arCamera; // none: the main camera
    bool driveByInput = true;
    float walkSpeed = 1.2f; // metres per second
    float turnSpeed = 90;   // degrees per second
    float lookDegreesPerPixel = 0.2f;
    // The room drawn as the camera's picture would show it; the renderer draws these quads behind the
    // detected planes.
    bool showRoom = true;
    MaterialPtr roomMaterial;
    Event<const LightEstimate&> frameReceived;

    PlaneTracker& tracker() { return *tracker_; }
    const PlaneTracker& tracker() const { return *tracker_; }
    // Every detected plane the ray through the viewport point meets, nearest first.
    std::vector<PlaneRaycastHit> Raycast(Vector2 viewportPoint) const;
    // Forgets every detected plane; detection starts anew.
    void Reset();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void driveCamera();
    void buildRoomView();

    std::optional<PlaneTracker> tracker_;
    std::optional<Vector2> lookFrom_;
};

} // namespace tromo::platform
