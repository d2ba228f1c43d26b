/*
 * Simulates plane detection by sampling each room surface on a grid and testing which points the
 * virtual camera can see. Every surface has a state with two boxes in its own coordinates: the
 * seen box takes in all that was ever visible, and the known box creeps towards it once the
 * surface has been in view long enough. Only the known box is published as a plane and hit by
 * raycasts. States and surfaces share their index, so the two lists must keep the same length and
 * order.
 */
#include "platform/planes/PlaneTracker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tromo::platform {

namespace {

// Points nearer in depth than this are not seen, which also keeps the divisions by z in sees()
// away from zero.
constexpr float kNear = 0.05f;
// A point counts as hidden when another surface lies this much nearer along the line of sight.
constexpr float kOcclusionMargin = 0.01f;

float tanHalf(float degrees) {
    // Dividing by 360 rather than 180 halves the angle while converting it to radians: 60 degrees
    // gives tan(30°), about 0.577.
    return std::tan(degrees * std::numbers::pi_v<float> / 360.0f);
}

Vector2 min2(Vector2 a, Vector2 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y)};
}
Vector2 max2(Vector2 a, Vector2 b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y)};
}
// Stops at the target instead of overshooting: from 0.9 towards 1 with a step of 0.3 gives 1.
float approach(float value, float target, float step) {
    return value < target ? std::min(target, value + step) : std::max(target, value - step);
}

} // namespace

Vector3 VirtualCamera::viewportDirection(Vector2 viewportPoint) const {
    const float t = tanHalf(fieldOfView);
    // Maps viewport 0..1 to -1..1, so (0.5, 0.5) looks straight ahead. The field of view is
    // vertical; aspect widens it sideways.
    const Vector3 local{(viewportPoint.x * 2 - 1) * t * aspect, (viewportPoint.y * 2 - 1) * t, 1};
    return (rotation() * local).normalized();
}

bool VirtualCamera::sees(Vector3 point, float range) const {
    const Vector3 local = Quaternion::Inverse(rotation()) * (point - position);
    // The near limit is measured along the view axis, the range as straight distance.
    if (local.z < kNear || local.magnitude() > range)
        return false;
    const float t = tanHalf(fieldOfView);
    return std::fabs(local.x / local.z) <= t * aspect && std::fabs(local.y / local.z) <= t;
}

void VirtualCamera::walk(float forwardMetres, float rightMetres) {
    // Uses yaw alone, so walking while looking down neither slows the camera nor changes its
    // height.
    const Quaternion heading = Quaternion::Euler(0, yaw, 0);
    position =
        position + heading * Vector3::forward() * forwardMetres + heading * Vector3::right() * rightMetres;
}

void VirtualCamera::look(float yawDegrees, float pitchDegrees) {
    // Yaw wraps, 350 plus 20 giving 10, while pitch stops short of straight up or down.
    yaw = std::fmod(yaw + yawDegrees, 360.0f);
    pitch = std::clamp(pitch + pitchDegrees, -89.0f, 89.0f);
}

PlaneTracker::PlaneTracker(SimulatedRoom room) : PlaneTracker(std::move(room), Settings{}) {}

// states_ is sized from room_, as the parameter has been moved from by then; room_ must therefore
// be declared before states_.
PlaneTracker::PlaneTracker(SimulatedRoom room, Settings settings)
    : room_(std::move(room)), settings_(settings), states_(room_.surfaces.size()) {}

bool PlaneTracker::visible(int surfaceIndex, Vector3 point) const {
    if (!camera_.sees(point, settings_.range))
        return false;
    const Vector3 toPoint = point - camera_.position;
    const float distance = toPoint.magnitude();
    const Vector3 direction = toPoint / distance;
    const RoomSurface& surface = room_.surfaces[static_cast<size_t>(surfaceIndex)];
    // A surface is seen from its front only; zero means it is viewed exactly edge-on.
    if (Vector3::Dot(direction, surface.normal) >= 0)
        return false;
    for (size_t i = 0; i < room_.surfaces.size(); ++i) {
        if (static_cast<int>(i) == surfaceIndex)
            continue;
        const RoomSurface& other = room_.surfaces[i];
        const auto t = other.intersect(camera_.position, direction, {}, other.halfSize);
        // The direction has unit length, so t is a distance. For a point 2 m away, another surface
        // hides it only when nearer than 1.99 m, which keeps walls that meet at a corner from
        // hiding each other's edges.
        if (t && *t < distance - kOcclusionMargin)
            return false;
    }
    return true;
}

void PlaneTracker::update(float deltaTime) {
    // At least two samples per side, because the grid divides by n - 1. With 5, the samples lie at
    // -1, -0.5, 0, 0.5 and 1 times the half size, edges included.
    const int n = std::max(2, settings_.samplesPerSide);
    for (size_t s = 0; s < room_.surfaces.size(); ++s) {
        const RoomSurface& surface = room_.surfaces[s];
        SurfaceState& state = states_[s];
        bool inView = false;
        Vector2 seenMin{}, seenMax{};
        for (int i = 0; i < n; ++i) {
            for (int k = 0; k < n; ++k) {
                const Vector2 at{
                    (static_cast<float>(i) / static_cast<float>(n - 1) * 2 - 1) * surface.halfSize.x,
                    (static_cast<float>(k) / static_cast<float>(n - 1) * 2 - 1) * surface.halfSize.y};
                if (!visible(static_cast<int>(s), surface.toWorld(at)))
                    continue;
                // The first visible sample replaces the zero bounds; merging with them would
                // stretch the box to the surface's centre.
                seenMin = inView ? min2(seenMin, at) : at;
                seenMax = inView ? max2(seenMax, at) : at;
                inView = true;
            }
        }
        // A surface out of view keeps its plane and its accumulated time; it just stops growing.
        if (!inView)
            continue;
        state.seenMin = state.seenAny ? min2(state.seenMin, seenMin) : seenMin;
        state.seenMax = state.seenAny ? max2(state.seenMax, seenMax) : seenMax;
        if (!state.seenAny) {
            // A plane starts as a small patch in the middle of what was first seen of it.
            const Vector2 middle = (seenMin + seenMax) * 0.5f;
            state.knownMin = state.knownMax = middle;
        }
        // Set only after the three checks above, which need to know whether this is the first
        // sighting.
        state.seenAny = true;
        state.secondsInView += deltaTime;
        // Time adds up across separate glimpses. With a threshold of 0.5 s and frames of 0.2 s in
        // view, the third such frame detects the plane.
        if (state.secondsInView < settings_.detectionSeconds)
            continue;
        // Id 0 marks a surface not yet detected; publish() skips those.
        if (state.trackableId == 0)
            state.trackableId = nextTrackableId_++;
        grow(state, deltaTime);
    }
    publish();

    const RoomLight& light = room_.light;
    light_ = LightEstimate{};
    if (light.brightness) {
        // Looking towards the light's source reads brighter than looking away from it, as a real camera's
        // exposure does.
        const float towards =
            light.direction ? std::max(0.0f, -Vector3::Dot(camera_.forward(), *light.direction)) : 0;
        // With brightness 1 the estimate runs from 0.85, facing away or with no direction known,
        // to 1.15 when looking straight at the source.
        light_.averageBrightness = *light.brightness * (0.85f + 0.3f * towards);
    }
    light_.averageColorTemperature = light.colorTemperature;
    light_.colorCorrection = light.colorCorrection;
    light_.mainLightDirection = light.direction;
}

// Each edge moves on its own towards the seen box. At 0.5 m/s and 0.1 s an edge advances up to
// 0.05 m, so the plane can widen by 0.1 m in that frame.
void PlaneTracker::grow(SurfaceState& state, float deltaTime) const {
    const float step = settings_.growthMetresPerSecond * deltaTime;
    state.knownMin = {approach(state.knownMin.x, state.seenMin.x, step),
                      approach(state.knownMin.y, state.seenMin.y, step)};
    state.knownMax = {approach(state.knownMax.x, state.seenMax.x, step),
                      approach(state.knownMax.y, state.seenMax.y, step)};
}

void PlaneTracker::publish() {
    planes_.clear();
    for (size_t s = 0; s < room_.surfaces.size(); ++s) {
        const SurfaceState& state = states_[s];
        if (state.trackableId == 0)
            continue;
        const RoomSurface& surface = room_.surfaces[s];
        TrackedPlane plane;
        plane.trackableId = state.trackableId;
        plane.surfaceIndex = static_cast<int>(s);
        plane.alignment = surface.alignment;
        // The centre is that of the known box, so it shifts when the plane grows unevenly.
        plane.center = surface.toWorld((state.knownMin + state.knownMax) * 0.5f);
        plane.rotation = surface.rotation();
        plane.normal = surface.normal;
        plane.size = state.knownMax - state.knownMin;
        planes_.push_back(plane);
    }
}

// Tests the known boxes only, so an undetected part of a surface is not hit. Planes do not block
// one another: one ray can return several.
std::vector<PlaneRaycastHit> PlaneTracker::raycast(Vector2 viewportPoint) const {
    const Vector3 direction = camera_.viewportDirection(viewportPoint);
    std::vector<PlaneRaycastHit> hits;
    for (const TrackedPlane& plane : planes_) {
        const SurfaceState& state = states_[static_cast<size_t>(plane.surfaceIndex)];
        const RoomSurface& surface = room_.surfaces[static_cast<size_t>(plane.surfaceIndex)];
        const auto t =
            surface.intersect(camera_.position, direction, (state.knownMin + state.knownMax) * 0.5f,
                              (state.knownMax - state.knownMin) * 0.5f);
        if (!t)
            continue;
        hits.push_back({camera_.position + direction * *t, *t, plane.trackableId, plane.alignment});
    }
    std::sort(hits.begin(), hits.end(),
              [](const PlaneRaycastHit& a, const PlaneRaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

// nextTrackableId_ runs on, so planes found again get new ids and cannot be mistaken for the old
// ones.
void PlaneTracker::reset() {
    states_.assign(room_.surfaces.size(), SurfaceState{});
    planes_.clear();
}

} // namespace tromo::platform
