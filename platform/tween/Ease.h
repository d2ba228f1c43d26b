#pragma once

#include <optional>

namespace tromo::platform {

// The shape of a tween's progress over time. Every ease maps 0 to 0 and 1 to 1; the Back and Elastic
// families overshoot in between.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
    Flash,
    InFlash,
    OutFlash,
    InOutFlash,
};

// The overshoot of the Back eases when none is given.
inline constexpr float kDefaultBackOvershoot = 1.70158f;

// The flash eases run a ramp up and back down `flashes` times: each ramp is shaped like the matching
// plain curve (Flash like Linear, InFlash like InQuad, OutFlash like OutQuad, InOutFlash like InOutQuad)
// and each way back retraces it. The count is rounded to a whole odd number, so that the curve ends at 1
// like every other ease. The default is a single flash, which makes a flash ease trace its plain curve:
// a press or a slide with InFlash or OutFlash then simply eases in or out. Ask for 3, 5 ... to get the
// back-and-forth blink.
inline constexpr float kDefaultFlashes = 1.0f;

// The eased progress for t in [0, 1] (clamped). `overshoot` tunes the Back eases (how far they swing
// past the ends) and the flash eases (how many flashes); the other eases ignore it.
float evaluate(Ease ease, float t);
float evaluate(Ease ease, float t, std::optional<float> overshoot);

} // namespace tromo::platform
