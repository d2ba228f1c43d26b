#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/EventHandlers.h"

#include <optional>

namespace tromo::platform {

// Moves a content rectangle behind a viewport (its own rectangle unless set) by dragging and by the
// mouse wheel. Released, the content keeps its velocity, which decays by decelerationRate each second;
// it never leaves the content's bounds. The drag handlers are virtual so that a nested list can route
// drags to an outer one.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
    TROMO_COMPONENT(ScrollRect)
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = false;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f; // the part of the velocity left after a second
    float scrollSensitivity = 1;     // layout units per unit of wheel turn
    Vector2 velocity;                // layout units per second
    Event<Vector2> onValueChanged;   // the normalised position, after it changed

    // 0 at the left and bottom end of the content, 1 at the right and top end.
    Vector2 normalizedPosition() const;
    void setNormalizedPosition(Vector2 position);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void setHorizontalNormalizedPosition(float x) { setNormalizedPosition({x, normalizedPosition().y}); }
    void setVerticalNormalizedPosition(float y) { setNormalizedPosition({normalizedPosition().x, y}); }
    void StopMovement() { velocity = {}; }
    bool isDragging() const { return dragging_; }

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnScroll(PointerEventData& eventData) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    // The viewport and the content in screen pixels, and pixels per unit of the content's position.
    struct Bounds {
        Rect view;
        Rect content;
        Vector2 pixelsPerUnit{1, 1};
    };
    std::optional<Bounds> bounds() const;
    // How far (in position units) the content must move back to stay in bounds after moving by `delta`.
    Vector2 calculateOffset(const Bounds& b, Vector2 delta) const;
    // Moves the content along the axes that scroll.
    void setContentPosition(Vector2 position);

private:
    bool dragging_ = false;
    Vector2 pointerStart_;
    Vector2 contentStart_;
    Vector2 previousPosition_;
    std::optional<Vector2> notifiedPosition_;
};

} // namespace tromo::platform
