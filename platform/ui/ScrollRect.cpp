/*
 * Scrolls a content rectangle behind a view, from pointer events and once a frame. Each move takes
 * a fresh snapshot from bounds(), corrects the wanted position with calculateOffset and writes it
 * through setContentPosition; setNormalizedPosition alone writes the position directly. During a
 * drag LateUpdate only measures the velocity, and after release it uses that velocity to carry the
 * content on. LateUpdate is also where onValueChanged is raised, so several moves within one frame
 * give one notification at most.
 */
#include "platform/ui/ScrollRect.h"

#include "platform/engine/Engine.h"
#include "platform/ui/UiLayout.h"

#include <algorithm>
#include <cmath>

namespace tromo::platform {
namespace {

// One axis of the offset that brings [min, max] back over the view [viewMin, viewMax]. Content smaller
// than the view counts as grown to the view's size around its pivot, so it rests where its pivot says.
float axisOffset(float min, float max, float viewMin, float viewMax, float pivot) {
    // Content 0 to 100 in a view 0 to 300 with pivot 0.5 has an excess of 200 and counts as -100
    // to 200. Its upper end is then 100 short, so the result is 100 and the content rests centred
    // at 100 to 200.
    const float excess = (viewMax - viewMin) - (max - min);
    if (excess > 0) {
        min -= excess * pivot;
        max += excess * (1 - pivot);
    }
    // The range is now at least as large as the view, so a gap can be open at one end only and the
    // order of the two tests does not matter.
    if (min > viewMin)
        return viewMin - min;
    if (max < viewMax)
        return viewMax - max;
    return 0;
}

// Content of 500 that starts 150 below the start of a view of 200 gives 150 / 300 = 0.5. Content
// that fits has no range to divide by, so it reports one of the two ends instead.
float axisNormalized(float contentMin, float contentSize, float viewMin, float viewSize) {
    if (contentSize <= viewSize)
        return viewMin > contentMin ? 1.0f : 0.0f;
    return (viewMin - contentMin) / (contentSize - viewSize);
}

} // namespace

// Empty when there is no content, no view rectangle, or a zero scale on either axis. Callers
// divide by pixelsPerUnit and dereference content after a successful result, so these checks
// protect both.
std::optional<ScrollRect::Bounds> ScrollRect::bounds() const {
    const RectTransform* c = content.get();
    if (!c)
        return std::nullopt;
    const RectTransform* view = viewport.get() ? viewport.get() : gameObject().rectTransform();
    if (!view)
        return std::nullopt;
    Bounds b;
    b.view = screenRect(*view);
    b.content = screenRect(*c);
    // The content's position is counted in its parent's units, so the scale comes from the
    // parent's frame; without a parent rectangle it stays 1.
    if (GameObject* parent = c->gameObject().parent(); parent && parent->rectTransform()) {
        b.pixelsPerUnit = uiFrame(*parent->rectTransform()).scale;
    }
    if (b.pixelsPerUnit.x == 0 || b.pixelsPerUnit.y == 0)
        return std::nullopt;
    return b;
}

// The delta goes from position units to pixels, is compared with the screen rectangles, and the
// answer goes back to position units. It is relative to where the content was when `b` was taken,
// not an absolute position.
Vector2 ScrollRect::calculateOffset(const Bounds& b, Vector2 delta) const {
    const Vector2 shift = delta * b.pixelsPerUnit;
    const Vector2 pivot = content->pivot;
    Vector2 offset;
    if (horizontal) {
        offset.x = axisOffset(b.content.x + shift.x, b.content.x + b.content.width + shift.x, b.view.x,
                              b.view.x + b.view.width, pivot.x);
    }
    if (vertical) {
        offset.y = axisOffset(b.content.y + shift.y, b.content.y + b.content.height + shift.y, b.view.y,
                              b.view.y + b.view.height, pivot.y);
    }
    return {offset.x / b.pixelsPerUnit.x, offset.y / b.pixelsPerUnit.y};
}

void ScrollRect::setContentPosition(Vector2 position) {
    RectTransform* c = content.get();
    if (!c)
        return;
    // An axis that does not scroll keeps its present coordinate, whatever the caller worked out
    // for it.
    if (!horizontal)
        position.x = c->anchoredPosition.x;
    if (!vertical)
        position.y = c->anchoredPosition.y;
    c->anchoredPosition = position;
}

Vector2 ScrollRect::normalizedPosition() const {
    const auto b = bounds();
    if (!b)
        return {};
    return {axisNormalized(b->content.x, b->content.width, b->view.x, b->view.width),
            axisNormalized(b->content.y, b->content.height, b->view.y, b->view.height)};
}

void ScrollRect::setNormalizedPosition(Vector2 position) {
    const auto b = bounds();
    if (!b)
        return;
    RectTransform& c = *content;
    // Where the content's lower-left corner goes, per axis, for content larger than the view.
    const float hiddenX = b->content.width - b->view.width, hiddenY = b->content.height - b->view.height;
    // With a view of 200 at 0, content of 500 and position 0.5, 300 are hidden and the target is
    // -150. Content now at -60 must move -90 pixels, which is -45 units at 2 pixels per unit.
    // Content that fits has nothing hidden and is left alone.
    if (hiddenX > 0) {
        const float targetX = b->view.x - Clamp01(position.x) * hiddenX;
        c.anchoredPosition.x += (targetX - b->content.x) / b->pixelsPerUnit.x;
    }
    if (hiddenY > 0) {
        const float targetY = b->view.y - Clamp01(position.y) * hiddenY;
        c.anchoredPosition.y += (targetY - b->content.y) / b->pixelsPerUnit.y;
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    velocity = {}; // a finger on the list stops it
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
    if (!isActiveAndEnabled() || !content)
        return;
    // From where the drag began, not where the press was: the list does not jump by the threshold.
    pointerStart_ = eventData.position;
    // Pairs with pointerStart_: OnDrag works from these two each time, so corrections at the ends
    // do not add up over a long drag.
    contentStart_ = content->anchoredPosition;
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    if (!dragging_ || !isActiveAndEnabled() || !content)
        return;
    const auto b = bounds();
    if (!b)
        return;
    const Vector2 moved = eventData.position - pointerStart_;
    Vector2 position = contentStart_ + Vector2{moved.x / b->pixelsPerUnit.x, moved.y / b->pixelsPerUnit.y};
    // The snapshot holds the content's current place, so the delta is taken from the current
    // position and not from contentStart_.
    position = position + calculateOffset(*b, position - content->anchoredPosition);
    setContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& eventData) {
    if (!isActiveAndEnabled() || !content)
        return;
    const auto b = bounds();
    if (!b)
        return;
    // Turning the wheel away from the user shows what is above.
    Vector2 delta{eventData.scrollDelta.x, -eventData.scrollDelta.y};
    // A list that scrolls one way takes the stronger of the two wheel axes, so a sideways wheel
    // moves a vertical list too: a delta of (3, -1) becomes (0, 3).
    if (vertical && !horizontal) {
        if (std::abs(delta.x) > std::abs(delta.y))
            delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::abs(delta.y) > std::abs(delta.x))
            delta.x = delta.y;
        delta.y = 0;
    }
    Vector2 position = content->anchoredPosition + delta * scrollSensitivity;
    position = position + calculateOffset(*b, position - content->anchoredPosition);
    setContentPosition(position);
}

void ScrollRect::OnEnable() {
    // Without this, a move made while disabled could count as drag speed in the first frame after
    // enabling.
    if (content)
        previousPosition_ = content->anchoredPosition;
}

void ScrollRect::OnDisable() {
    // Drag events that still arrive are ignored until another OnBeginDrag.
    dragging_ = false;
    velocity = {};
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (!c)
        return;
    const auto b = bounds();
    if (!b)
        return;
    // Unscaled time keeps the coasting independent of the game's time scale.
    const float dt = Engine::current().clock().unscaledDeltaTime;
    // A zero delta asks whether the content is out of bounds as it stands, for example after a
    // resize, so it is brought back even with no velocity.
    const Vector2 offset = calculateOffset(*b, {});
    if (!dragging_ && (offset != Vector2{} || velocity != Vector2{})) {
        Vector2 position = c->anchoredPosition;
        float* speeds[2] = {&velocity.x, &velocity.y};
        float* coords[2] = {&position.x, &position.y};
        for (int axis = 0; axis < 2; ++axis) {
            float& v = *speeds[axis];
            if (inertia) {
                // The power makes the decay independent of the frame rate: two steps of half the
                // time multiply to the same factor as one whole step. At a rate of 0.135, half a
                // second leaves about 0.37 of the velocity.
                v *= std::pow(decelerationRate, dt);
                // Decay by a factor only creeps towards zero, so speeds below one unit per second
                // are cut off to let the content come to rest.
                if (std::abs(v) < 1)
                    v = 0;
                *coords[axis] += v * dt;
            } else {
                v = 0;
            }
        }
        const Vector2 back = calculateOffset(*b, position - c->anchoredPosition);
        // Against an end the content stops rather than pressing on with a velocity nobody sees.
        if (back.x != 0)
            velocity.x = 0;
        if (back.y != 0)
            velocity.y = 0;
        setContentPosition(position + back);
    }
    // Blends the frame's speed into the velocity so that one uneven frame does not decide the
    // throw. A frame of 0.02 s moves it a fifth of the way, and one of 0.1 s or longer replaces
    // it. The test on dt also prevents a division by zero.
    if (dragging_ && inertia && dt > 0) {
        const Vector2 current = (c->anchoredPosition - previousPosition_) / dt;
        const float blend = std::min(1.0f, dt * 10);
        velocity = velocity + (current - velocity) * blend;
    }
    if (!horizontal)
        velocity.x = 0;
    if (!vertical)
        velocity.y = 0;
    // Stored after the velocity step, which needs the position of the frame before.
    previousPosition_ = c->anchoredPosition;

    const Vector2 now = normalizedPosition();
    // The first position seen is only recorded, so appearing on screen does not count as a change.
    if (!notifiedPosition_) {
        notifiedPosition_ = now;
    } else if (*notifiedPosition_ != now) {
        notifiedPosition_ = now;
        onValueChanged.invoke(now);
    }
}

} // namespace tromo::platform
