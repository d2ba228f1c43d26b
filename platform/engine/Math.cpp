/*
 * Builds rotations from axes, angles and directions, blends them, turns them back into angles, and
 * parses hex colours. LookRotation goes through fromBasis, while Euler and FromToRotation reduce
 * to AngleAxis. The results depend on normalized() giving an exact zero vector for tiny input, and
 * on clamping before acos and asin, since rounding can push a cosine just past 1.
 */
#include "platform/engine/Math.h"

#include "platform/engine/Hex.h"

namespace tromo::platform {
namespace {

// fmod keeps the sign, so -90 becomes 270. A tiny negative angle plus 360 can round to 360 itself,
// so values within 1e-4 of the top become 0.
float wrapDegrees(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 360.0f - 1e-4f) d = 0.0f;
    return d;
}

// The axes are the matrix columns and must be perpendicular unit vectors. Each branch divides by
// four times a component known to be large, so no divisor nears zero. A half turn about y has
// trace -1 and m11 = 1, so s = 4 and the result is (0, 1, 0, 0).
Quaternion fromBasis(Vector3 xAxis, Vector3 yAxis, Vector3 zAxis) {
    const float m00 = xAxis.x, m01 = yAxis.x, m02 = zAxis.x;
    const float m10 = xAxis.y, m11 = yAxis.y, m12 = zAxis.y;
    const float m20 = xAxis.z, m21 = yAxis.z, m22 = zAxis.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q;
}

} // namespace

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    const Vector3 n = axis.normalized();
    const float half = degrees * kDeg2Rad * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float x, float y, float z) {
    // The rightmost factor acts first. eulerAngles() undoes this same order, so the two must
    // change together.
    return AngleAxis(y, Vector3::up()) * AngleAxis(x, Vector3::right()) * AngleAxis(z, Vector3::forward());
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    const Vector3 zAxis = forward.normalized();
    if (zAxis.magnitude() == 0) return identity();
    Vector3 xAxis = Vector3::Cross(up, zAxis).normalized();
    // With `up` parallel to the view direction the cross product vanishes, so world forward
    // replaces it; looking straight up then gives (-1, 0, 0) as the x axis.
    if (xAxis.magnitude() == 0) xAxis = Vector3::Cross(Vector3::forward(), zAxis).normalized();
    const Vector3 yAxis = Vector3::Cross(zAxis, xAxis);
    return fromBasis(xAxis, yAxis, zAxis);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    const Vector3 a = from.normalized(), b = to.normalized();
    const float d = std::clamp(Vector3::Dot(a, b), -1.0f, 1.0f);
    if (d > 1.0f - 1e-6f) return identity();
    // Opposite vectors have no usable cross product, so an axis perpendicular to `a` is picked:
    // from world right, or from world up when `a` lies along x.
    if (d < -1.0f + 1e-6f) {
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.magnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    return AngleAxis(std::acos(d) * kRad2Deg, Vector3::Cross(a, b));
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    float cosTheta = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation; flipping one takes the shorter arc.
    if (cosTheta < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosTheta = -cosTheta;
    }
    float wa = 1 - t, wb = t;
    // For nearly equal rotations sin(theta) approaches 0, so the plain linear weights stay, and
    // the normalisation below corrects the length.
    if (cosTheta < 0.9995f) {
        const float theta = std::acos(cosTheta);
        const float s = std::sin(theta);
        wa = std::sin((1 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    Quaternion q{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return n > 1e-9f ? Quaternion{q.x / n, q.y / n, q.z / n, q.w / n} : identity();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // The absolute value treats q and -q as equal, keeping the angle within 0 to 180.
    const float d = std::min(std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w), 1.0f);
    return 2.0f * std::acos(d) * kRad2Deg;
}

Vector3 Quaternion::eulerAngles() const {
    const float m00 = 1 - 2 * (y * y + z * z);
    const float m02 = 2 * (x * z + w * y);
    const float m10 = 2 * (x * y + w * z);
    const float m11 = 1 - 2 * (x * x + z * z);
    const float m12 = 2 * (y * z - w * x);
    const float m20 = 2 * (x * z - w * y);
    const float m22 = 1 - 2 * (x * x + y * y);
    // For the y-x-z order, m12 is -sin(x). The other two angles come from pairs that share the
    // factor cos(x), which atan2 cancels. x lies within 90 degrees of level before wrapping, so
    // -30 is returned as 330.
    const float sinX = std::clamp(-m12, -1.0f, 1.0f);
    const float ax = std::asin(sinX);
    float ay, az;
    if (std::fabs(sinX) > 0.9999f) { // looking straight up or down: put the whole turn into y
        ay = std::atan2(-m20, m00);
        az = 0;
    } else {
        ay = std::atan2(m02, m22);
        az = std::atan2(m10, m11);
    }
    return {wrapDegrees(ax * kRad2Deg), wrapDegrees(ay * kRad2Deg), wrapDegrees(az * kRad2Deg)};
}

std::optional<Color> Color::fromHex(std::string_view text) {
    if (!text.starts_with('#') || (text.size() != 7 && text.size() != 9)) return std::nullopt;
    // Alpha starts at 1, so "#FF8000" gives (1, 0.502, 0, 1).
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t c = 0; c * 2 + 1 < text.size(); ++c) {
        const int high = hexDigitValue(text[1 + c * 2]), low = hexDigitValue(text[2 + c * 2]);
        if (high < 0 || low < 0) return std::nullopt;
        channels[c] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

} // namespace tromo::platform
