/*
 * Turns a JSON description of a room into flat rectangles and a light, and finds where a ray meets
 * such a rectangle. fromJson hands the surface entries to readSurface and the light to readLight
 * and stops at the first error, so a caller gets a whole room or none. readSurface gives a surface
 * unit axes at right angles to each other, and the coordinate conversions and the ray test rely on
 * that.
 */
#include "platform/planes/SimulatedRoom.h"

#include <cmath>

namespace tromo::platform {

namespace {

constexpr float kParallel = 1e-6f;

Result<Vector3> readVector3(const nlohmann::json& j, std::string_view what) {
    // The type and size tests come first because indexing a const json array does not check its
    // bounds.
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
        return Error::badData(std::string(what) + " is not three numbers");
    return Vector3{j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

Result<RoomSurface> readSurface(const nlohmann::json& j) {
    if (!j.is_object())
        return Error::badData("a room surface is not an object");
    RoomSurface surface;
    surface.name = j.value("name", std::string());
    // A missing kind becomes an empty text and ends in the unknown-kind error; a missing centre
    // becomes null, which readVector3 refuses.
    const std::string kind = j.value("kind", std::string());
    const auto center = readVector3(j.value("center", nlohmann::json()), "a surface's centre");
    if (!center)
        return center.error();
    surface.center = *center;
    const nlohmann::json& size = j.value("size", nlohmann::json());
    if (!size.is_array() || size.size() != 2 || !size[0].is_number() || !size[1].is_number() ||
        size[0].get<float>() <= 0 || size[1].get<float>() <= 0)
        return Error::badData("a surface's size is not two positive numbers");
    surface.halfSize = {size[0].get<float>() / 2, size[1].get<float>() / 2};
    if (kind == "floor" || kind == "table") {
        surface.alignment = PlaneAlignment::HorizontalUp;
        surface.normal = Vector3::up();
        surface.axisV = Vector3::forward();
    } else if (kind == "ceiling") {
        surface.alignment = PlaneAlignment::HorizontalDown;
        surface.normal = -Vector3::up();
        surface.axisV = Vector3::forward();
    } else if (kind == "wall") {
        const auto normal = readVector3(j.value("normal", nlohmann::json()), "a wall's normal");
        if (!normal)
            return normal.error();
        surface.alignment = PlaneAlignment::Vertical;
        // Dropping y keeps the wall upright whatever tilt is given: (1, 1, 0) becomes (1, 0, 0).
        surface.normal = Vector3{normal->x, 0, normal->z}.normalized();
        if (surface.normal == Vector3{})
            return Error::badData("a wall's normal is not horizontal");
        surface.axisV = Vector3::up();
    } else {
        return Error::badData("a room surface has the unknown kind \"" + kind + "\"");
    }
    // For the floor this is (0, 0, 1) x (0, -1, 0) = (1, 0, 0); for the ceiling, whose normal
    // points down, it is (-1, 0, 0).
    surface.axisU = Vector3::Cross(surface.axisV, -surface.normal);
    return surface;
}

Result<RoomLight> readLight(const nlohmann::json& j) {
    RoomLight light;
    if (j.is_null())
        return light;
    if (!j.is_object())
        return Error::badData("the room's light is not an object");
    // The contains tests keep an absent member without a value instead of giving it the fallback
    // passed to value().
    if (j.contains("brightness"))
        light.brightness = j.value("brightness", 1.0f);
    if (j.contains("colorTemperature"))
        light.colorTemperature = j.value("colorTemperature", 6570.0f);
    if (j.contains("colorCorrection")) {
        light.colorCorrection = Color::fromHex(j.value("colorCorrection", std::string()));
        if (!light.colorCorrection)
            return Error::badData("the room light's colour correction is not a colour");
    }
    if (j.contains("direction")) {
        const auto direction = readVector3(j["direction"], "the room light's direction");
        if (!direction)
            return direction.error();
        light.direction = direction->normalized();
    }
    return light;
}

} // namespace

Quaternion RoomSurface::rotation() const {
    // LookRotation turns +z onto its first argument, so -normal is passed to leave the local -z
    // along the normal.
    return Quaternion::LookRotation(-normal, axisV);
}

Vector2 RoomSurface::toSurface(Vector3 world) const {
    const Vector3 d = world - center;
    // The dot products are metres because the axes are unit vectors. The part along the normal is
    // lost, so a point off the plane maps to its foot on it.
    return {Vector3::Dot(d, axisU), Vector3::Dot(d, axisV)};
}

Vector3 RoomSurface::toWorld(Vector2 surface) const {
    return center + axisU * surface.x + axisV * surface.y;
}

// The result counts in lengths of `direction`, so it is metres only for a unit vector. From (0,
// 1.4, -1.5) straight down onto the default floor, facing is -1, t is -1.4 / -1 = 1.4 and the hit
// lies at (0, -1.5), inside the half size (2, 2.5).
std::optional<float> RoomSurface::intersect(Vector3 origin, Vector3 direction, Vector2 centerOffset,
                                            Vector2 half) const {
    const float facing = Vector3::Dot(direction, normal);
    // Seen edge-on or from behind: the tracker sees no surface there.
    if (facing > -kParallel)
        return std::nullopt;
    const float t = Vector3::Dot(center - origin, normal) / facing;
    // As facing is negative here, t is positive only when the origin is on the visible side.
    if (t <= 0)
        return std::nullopt;
    // Only the rectangle passed in is tested, not halfSize, so a caller can ask about a part of
    // the surface.
    const Vector2 at = toSurface(origin + direction * t) - centerOffset;
    if (std::fabs(at.x) > half.x || std::fabs(at.y) > half.y)
        return std::nullopt;
    return t;
}

Result<SimulatedRoom> SimulatedRoom::fromJson(const nlohmann::json& j) {
    if (!j.is_object() || !j.contains("surfaces") || !j["surfaces"].is_array())
        return Error::badData("a room description has no list of surfaces");
    SimulatedRoom room;
    for (const auto& entry : j["surfaces"]) {
        auto surface = readSurface(entry);
        if (!surface)
            return surface.error();
        room.surfaces.push_back(std::move(surface).value());
    }
    // A missing light arrives as null, which readLight turns into a light with no values.
    auto light = readLight(j.value("light", nlohmann::json()));
    if (!light)
        return light.error();
    room.light = *light;
    return room;
}

SimulatedRoom SimulatedRoom::defaultRoom() {
    // The first size runs along axisU, which is the x axis for the north and south walls and the z
    // axis for the east and west ones, hence 4 and 5. An edit here must still pass readSurface and
    // readLight, since the result is unwrapped without a test.
    const nlohmann::json description = {
        {"surfaces",
         {{{"name", "floor"}, {"kind", "floor"}, {"center", {0, 0, 0}}, {"size", {4, 5}}},
          {{"name", "table"}, {"kind", "table"}, {"center", {0.6, 0.75, 1.2}}, {"size", {1.2, 0.8}}},
          {{"name", "ceiling"}, {"kind", "ceiling"}, {"center", {0, 2.6, 0}}, {"size", {4, 5}}},
          {{"name", "north wall"},
           {"kind", "wall"},
           {"center", {0, 1.3, 2.5}},
           {"size", {4, 2.6}},
           {"normal", {0, 0, -1}}},
          {{"name", "south wall"},
           {"kind", "wall"},
           {"center", {0, 1.3, -2.5}},
           {"size", {4, 2.6}},
           {"normal", {0, 0, 1}}},
          {{"name", "east wall"},
           {"kind", "wall"},
           {"center", {2, 1.3, 0}},
           {"size", {5, 2.6}},
           {"normal", {-1, 0, 0}}},
          {{"name", "west wall"},
           {"kind", "wall"},
           {"center", {-2, 1.3, 0}},
           {"size", {5, 2.6}},
           {"normal", {1, 0, 0}}}}},
        {"light",
         {{"brightness", 0.8},
          {"colorTemperature", 5200},
          {"colorCorrection", "#FFF4E8"},
          {"direction", {0.4, -1, 0.3}}}}};
    // The description above is fixed and valid; parsing it keeps one path for every room.
    return fromJson(description).value();
}

} // namespace tromo::platform
