/*
 * Moves one value from where it stands at startup towards a fixed end, writing it through a
 * setter. startup() reads the start through the getter; render() then turns a loop number and a
 * time within that loop into an eased fraction and hands the blended value to the setter.
 * TweenValue supplies the arithmetic, with its own versions for colours and rotations. release()
 * drops the getter and setter, so startup() and render() must not need them afterwards.
 */
#pragma once

#include "platform/engine/Math.h"
#include "platform/tween/TweenCore.h"

#include <cmath>
#include <functional>
#include <utility>

namespace tromo::platform::detail {

// How a tweened type blends: `lerp` between two values (t may leave [0, 1] for overshooting eases) and
// `step`, the start of loop k of an incremental tween (the start moved on by k times the change).
template <class T> struct TweenValue {
    static T lerp(T a, T b, float t) { return a + (b - a) * t; }
    // With a = 2 and b = 5, loop 2 starts at 8, where loop 1 ended.
    static T step(T a, T b, int k) { return a + (b - a) * static_cast<float>(k); }
};

template <> struct TweenValue<Color> {
    static Color lerp(Color a, Color b, float t) { return Color::Lerp(a, b, t); }
    static Color step(Color a, Color b, int k) { return Color::Lerp(a, b, static_cast<float>(k)); }
};

template <> struct TweenValue<Quaternion> {
    static float dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static Quaternion normalized(Quaternion q) {
        const float n = std::sqrt(dot(q, q));
        // A quaternion of almost no length has no direction to keep, so it becomes the identity
        // instead of being divided by nearly zero.
        return n > 1e-9f ? Quaternion{q.x / n, q.y / n, q.z / n, q.w / n} : Quaternion::identity();
    }
    // Unclamped, so that Back and Elastic eases keep their swing.
    static Quaternion lerp(Quaternion a, Quaternion b, float t) { return Quaternion::SlerpUnclamped(a, b, t); }
    // Takes the turn from a to b as an angle about an axis, multiplies the angle by k and applies
    // it to a: a quarter turn with k = 3 gives 270 degrees.
    static Quaternion step(Quaternion a, Quaternion b, int k) {
        Quaternion delta = normalized(b * Quaternion::Inverse(a));
        // q and -q are the same rotation; the one with w not negative describes the shorter way
        // round.
        if (delta.w < 0)
            delta = {-delta.x, -delta.y, -delta.z, -delta.w};
        // Rounding can push w just above 1, where acos would give NaN.
        const float half = std::acos(std::min(delta.w, 1.0f));
        const float s = std::sin(half);
        // Without a turn there is no axis to divide out, and each loop starts at a.
        if (s < 1e-6f)
            return a;
        const Vector3 axis{delta.x / s, delta.y / s, delta.z / s};
        return normalized(Quaternion::AngleAxis(2 * half * kRad2Deg * static_cast<float>(k), axis) * a);
    }
};

// A tween of one value through a getter and a setter.
template <class T> class Tweener final : public TweenCore {
public:
    Tweener(std::function<T()> getter, std::function<void(T)> setter, T endValue, double duration)
        : getter_(std::move(getter)), setter_(std::move(setter)), end_(endValue), duration_(duration) {}

    double loopDuration() const override { return duration_; }

    void release() override {
        TweenCore::release();
        getter_ = nullptr;
        setter_ = nullptr;
    }

protected:
    void startup() override {
        if (linkDead()) {
            silence();
            return;
        }
        start_ = getter_();
    }

    void render(int loop, double time) override {
        if (linkDead()) {
            silence();
            return;
        }
        float fraction = duration_ > 0 ? static_cast<float>(time / duration_) : 1.0f;
        // Odd loops run backwards: 0.25 becomes 0.75. Flipping before the ease makes the way back
        // retrace the same curve.
        if (loopType == LoopType::Yoyo && loop % 2 == 1)
            fraction = 1 - fraction;
        const float eased = evaluate(ease, fraction, overshoot);
        T from = start_, to = end_;
        // From 2 to 5, loop 1 runs from 5 to 8.
        if (loopType == LoopType::Incremental && loop > 0) {
            from = TweenValue<T>::step(start_, end_, loop);
            to = TweenValue<T>::step(start_, end_, loop + 1);
        }
        setter_(TweenValue<T>::lerp(from, to, eased));
    }

private:
    std::function<T()> getter_;
    std::function<void(T)> setter_;
    T start_{};
    T end_;
    double duration_;
};

} // namespace tromo::platform::detail
