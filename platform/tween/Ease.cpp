/*
 * Turns a tween's linear progress into eased progress. The short evaluate forwards to the long
 * one, which clamps t and picks a formula by the ease. The quadratic, linear and bounce curves are
 * separate functions, because the flash and bounce cases build further curves from them. Nothing
 * is stored between calls.
 */
#include "platform/tween/Ease.h"

#include <algorithm>
#include <cmath>

namespace tromo::platform {
namespace {

constexpr float kPi = 3.14159265358979323846f;

float inQuad(float t) {
    return t * t;
}
float outQuad(float t) {
    return 1 - (1 - t) * (1 - t);
}
// The halves meet at t = 0.5, where both formulas give 0.5.
float inOutQuad(float t) {
    return t < 0.5f ? 2 * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) / 2;
}
float linear(float t) {
    return t;
}

// Four arcs of one parabola, each touching 1 where it meets the next. As n is d squared, the first
// reaches 1 at t = 1/d. Later arcs shift t to their own lowest point: the second bottoms out at
// 0.75 when t = 1.5/d.
float outBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d)
        return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Splits t into count equal ramps and runs the odd-numbered ones backwards, counting from 0. With
// 3 flashes, t = 0.4 scales to 1.2, which is ramp 1 at u = 0.2, so the result is shape(0.8). Zero
// or negative counts act as 1, and 2 becomes 3.
float flash(float t, float flashes, float (*shape)(float)) {
    int count = std::max(1, static_cast<int>(std::lround(flashes)));
    if (count % 2 == 0)
        ++count; // an even count would end at 0
    if (t >= 1)
        return 1;
    const float scaled = t * static_cast<float>(count);
    // Just below t = 1 the product can round up to count; the cap keeps it on the last upward
    // ramp.
    const int ramp = std::min(static_cast<int>(scaled), count - 1);
    const float u = scaled - static_cast<float>(ramp);
    return ramp % 2 == 0 ? shape(u) : shape(1 - u);
}

} // namespace

float evaluate(Ease ease, float t) {
    return evaluate(ease, t, std::nullopt);
}

float evaluate(Ease ease, float t, std::optional<float> overshoot) {
    t = std::clamp(t, 0.0f, 1.0f);
    // One optional argument feeds both readings, and the chosen ease decides which applies: 3 is a
    // swing strength for OutBack but three ramps for Flash.
    const float back = overshoot.value_or(kDefaultBackOvershoot);
    const float flashes = overshoot.value_or(kDefaultFlashes);
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
        return std::sin(t * kPi / 2);
    case Ease::InOutSine:
        return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad:
        return inQuad(t);
    case Ease::OutQuad:
        return outQuad(t);
    case Ease::InOutQuad:
        return inOutQuad(t);
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
        return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic:
        return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart:
        return t * t * t * t;
    case Ease::OutQuart:
        return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart:
        return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    // The exponential curves never quite reach their ends on their own, so the ends are pinned.
    case Ease::InExpo:
        // Unpinned, t = 0 would give 2^-10, about 0.001.
        return t <= 0 ? 0 : std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo:
        return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
        if (t <= 0)
            return 0;
        if (t >= 1)
            return 1;
        return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InBack:
        // Negative while t < back / (back + 1), about 0.63 with the default, then climbs to
        // exactly 1.
        return (back + 1) * t * t * t - back * t * t;
    case Ease::OutBack: {
        const float u = t - 1;
        return 1 + (back + 1) * u * u * u + back * u * u;
    }
    case Ease::InOutBack: {
        const float s = back * 1.525f;
        return t < 0.5f ? (4 * t * t * ((s + 1) * 2 * t - s)) / 2
                        : ((2 * t - 2) * (2 * t - 2) * ((s + 1) * (t * 2 - 2) + s) + 2) / 2;
    }
    case Ease::InElastic:
        if (t <= 0)
            return 0;
        if (t >= 1)
            return 1;
        // The sine repeats every 0.3 of t under a growing envelope; its phase makes it -1 at t =
        // 1, so the curve arrives at 1.
        return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
    case Ease::OutElastic:
        if (t <= 0)
            return 0;
        if (t >= 1)
            return 1;
        return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
    case Ease::InOutElastic: {
        if (t <= 0)
            return 0;
        if (t >= 1)
            return 1;
        // The wave is -1 at t = 0.5, which makes both halves 0.5 there.
        const float wave = std::sin((20 * t - 11.125f) * (2 * kPi / 4.5f));
        return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * wave) / 2
                        : (std::pow(2.0f, -20 * t + 10) * wave) / 2 + 1;
    }
    case Ease::InBounce:
        // OutBounce reversed in time and turned upside down.
        return 1 - outBounce(1 - t);
    case Ease::OutBounce:
        return outBounce(t);
    case Ease::InOutBounce:
        // Each half runs a full bounce at double speed and half height: t = 0.25 gives (1 -
        // outBounce(0.5)) / 2, about 0.117.
        return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
    case Ease::Flash:
        return flash(t, flashes, linear);
    case Ease::InFlash:
        return flash(t, flashes, inQuad);
    case Ease::OutFlash:
        return flash(t, flashes, outQuad);
    case Ease::InOutFlash:
        return flash(t, flashes, inOutQuad);
    }
    // Reached only by a value that is no enumerator, which then acts as Linear.
    return t;
}

} // namespace tromo::platform
