#pragma once

#include "platform/engine/Math.h"
#include "platform/planes/SimulatedRoom.h"

#include <optional>
#include <vector>

namespace tromo::platform {

// The device's camera inside the simulated room: where it stands and where it looks. Pitch is positive
// looking down, yaw turns right about the vertical; no roll.
struct VirtualCamera {
    Vector3 position{0, 1.4f, -1.5f};
    float yaw = 0;            // degrees
    float pitch = 35;         // degrees, clamped to [-89, 89]
    float fieldOfView = 60;   // degrees, vertical
    float aspect = 9.0f / 16; // width / height

    Quaternion rotation() const { return Quaternion::Euler(pitch, yaw, 0); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    // The direction of the ray through a viewport point ((0, 0) lower left, (1, 1) upper right).
    Vector3 viewportDirection(Vector2 viewportPoint) const;
    // Whether a point lies inside the view, in front of the camera and nearer than `range`.
    bool sees(Vector3 point, float range) const;
    // Walks along the floor: `forwardMetres` along the flattened view, `rightMetres` to its right.
    void walk(float forwardMetres, float rightMetres);
    void look(float yawDegrees, float pitchDegrees);
};

// A plane the session knows: part of one room surface, a rectangle that grows while it is in view.
struct TrackedPlane {
    int trackableId = 0;
    int surfaceIndex = 0;
    PlaneAlignment alignment = PlaneAlignment::HorizontalUp;
    Vector3 center{};
    Quaternion rotation = Quaternion::identity(); // -z along the plane's normal
    Vector3 normal = Vector3::up();
    Vector2 size{}; // metres along the surface's axisU and axisV
};

struct PlaneRaycastHit {
    Vector3 position{};
    float distance = 0;
    int trackableId = 0;
    PlaneAlignment alignment = PlaneAlignment::HorizontalUp;
};

// One frame's estimate of the light; a value is missing when the room gives the tracker none.
struct LightEstimate {
    std::optional<float> averageBrightness;
    std::optional<float> averageColorTemperature;
    std::optional<Color> colorCorrection;
    std::optional<Vector3> mainLightDirection;
};

// A plane-tracking session over a simulated room. Each update looks at the room from the camera: a
// surface that has been in view (in front, facing the camera, not hidden behind a nearer surface) for
// `detectionSeconds` becomes a tracked plane covering what has been seen of it; while in view the plane
// grows towards everything seen so far at `growthMetresPerSecond`. Raycasts meet tracked planes only.
class PlaneTracker {
public:
    struct Settings {
        float detectionSeconds = 0.6f;
        float growthMetresPerSecond = 1.5f;
        float range = 6;        // metres the camera makes out a surface at
        int samplesPerSide = 9; // per surface, a grid of points checked for sight
    };

    explicit PlaneTracker(SimulatedRoom room);
    PlaneTracker(SimulatedRoom room, Settings settings);

    VirtualCamera& camera() { return camera_; }
    const VirtualCamera& camera() const { return camera_; }
    const SimulatedRoom& room() const { return room_; }

    // One camera frame: detection and growth over `deltaTime` seconds, and this frame's light estimate.
    void update(float deltaTime);
    const std::vector<TrackedPlane>& planes() const { return planes_; }
    const LightEstimate& lightEstimate() const { return light_; }
    // Every tracked plane the ray through the viewport point meets from its visible side, nearest first.
    std::vector<PlaneRaycastHit> raycast(Vector2 viewportPoint) const;
    // Forgets every plane; detection starts anew, with new ids.
    void reset();

private:
    struct SurfaceState {
        float secondsInView = 0;
        bool seenAny = false;
        Vector2 seenMin{}, seenMax{};   // what has been seen of the surface, surface coordinates
        Vector2 knownMin{}, knownMax{}; // what the tracked plane covers
        int trackableId = 0;            // 0: not tracked yet
    };

    bool visible(int surfaceIndex, Vector3 point) const;
    void grow(SurfaceState& state, float deltaTime) const;
    void publish();

    SimulatedRoom room_;
    Settings settings_;
    VirtualCamera camera_;
    std::vector<SurfaceState> states_;
    std::vector<TrackedPlane> planes_;
    LightEstimate light_;
    int nextTrackableId_ = 1;
};

} // namespace tromo::platform
