#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/Result.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tromo::platform {

// Which way a plane faces: a floor or table top faces up, a ceiling down, a wall sideways.
enum class PlaneAlignment { HorizontalUp, HorizontalDown, Vertical };

// One flat rectangle of the room. `axisU` and `axisV` span it (unit vectors, `halfSize` along each) and
// `normal` points out of its visible side; axisU = axisV x (-normal), so a quad turned to look along
// -normal with axisV up covers it exactly.
struct RoomSurface {
    std::string name;
    PlaneAlignment alignment = PlaneAlignment::HorizontalUp;
    Vector3 center{};
    Vector3 normal = Vector3::up();
    Vector3 axisU = Vector3::right();
    Vector3 axisV = Vector3::forward();
    Vector2 halfSize{1, 1};

    // The surface's rotation for an object whose -z is its normal and whose y is axisV.
    Quaternion rotation() const;
    // Where the point lies in the surface's own coordinates (metres along axisU, axisV from the centre).
    Vector2 toSurface(Vector3 world) const;
    Vector3 toWorld(Vector2 surface) const;
    // Distance along the ray to the surface's plane when the ray meets it from the visible side inside the
    // rectangle `halfSize` around `centerOffset` (surface coordinates).
    std::optional<float> intersect(Vector3 origin, Vector3 direction, Vector2 centerOffset,
                                   Vector2 half) const;
};

// What the room's light looks like to the camera. A missing value is one the tracker does not estimate.
struct RoomLight {
    std::optional<float> brightness;       // 0..1
    std::optional<float> colorTemperature; // kelvin
    std::optional<Color> colorCorrection;
    std::optional<Vector3> direction; // the way the main light shines
};

// The room the simulated tracker looks at: surfaces and a light. From JSON:
//   { "surfaces": [ { "name": "floor", "kind": "floor", "center": [0, 0, 0], "size": [4, 5] },
//                   { "name": "north wall", "kind": "wall", "center": [0, 1.3, 2.5], "size": [4, 2.6],
//                     "normal": [0, 0, -1] } ],
//     "light": { "brightness": 0.8, "colorTemperature": 5200, "colorCorrection": "#FFF4E8",
//                "direction": [0.3, -1, 0.4] } }
// Kinds: "floor", "table" (facing up), "ceiling" (facing down), "wall" (upright, facing `normal`).
struct SimulatedRoom {
    std::vector<RoomSurface> surfaces;
    RoomLight light;

    static Result<SimulatedRoom> fromJson(const nlohmann::json& j);
    // A living room of 4 x 5 m, 2.6 m high, with a table top of 1.2 x 0.8 m at 0.75 m standing off the
    // middle, lit from a window on one side.
    static SimulatedRoom defaultRoom();
};

} // namespace tromo::platform
