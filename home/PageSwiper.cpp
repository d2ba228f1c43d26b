/*
 * Moves the strip with the finger and, on release, slides it to the page the drag has earned.
 * `panelX` is the resting place of the current page: drags are measured from it, and page turns
 * shift it by whole pages at once, before the slide has arrived. Drags and `ChangePage` share one
 * tween, so a new slide or drag stops the one under way.
 */
#include "home/PageSwiper.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/UiFieldCodecs.h"

#include <cmath>

namespace tromo {

using namespace platform;

void PageSwiper::bind(TypeBuilder<PageSwiper>& b) {
    b.TROMO_FIELD(percentThreshold).TROMO_FIELD(pages).TROMO_FIELD(pageSize).TROMO_FIELD(pagingDuration);
    b.TROMO_FIELD(pagingEase);
}

void PageSwiper::Start() {
    if (!canvasScaler)
        canvasScaler = GetComponentInParent<CanvasScaler>();
    // The strip's position in the scene is taken as the resting place of page 0, so it is read
    // before any move.
    panelX = stripX();
    setCurrentPageIndex(0);
}

void PageSwiper::OnDestroy() {
    slide_.Kill();
}

void PageSwiper::setCurrentPageIndex(int index) {
    currentPageIndex_ = index;
    OnCurrentPageIdxChanged.invoke(index);
}

float PageSwiper::stripX() const {
    const RectTransform* rect = gameObject().rectTransform();
    return rect ? rect->anchoredPosition.x : transform().localPosition.x;
}

void PageSwiper::setStripX(float x) {
    if (RectTransform* rect = gameObject().rectTransform())
        rect->anchoredPosition.x = x;
    else
        transform().localPosition.x = x;
}

void PageSwiper::OnInitializePotentialDrag(PointerEventData&) {}

void PageSwiper::OnBeginDrag(PointerEventData&) {
    // A slide still running would write the strip's x as well and pull it away from the finger.
    slide_.Kill();
    dragingDelta = 0;
}

void PageSwiper::OnDrag(PointerEventData& eventData) {
    // Pointer movement comes in screen pixels; the scaler's factor is the canvas's scale on the screen.
    const CanvasScaler* scaler = canvasScaler.get();
    const float scale = scaler ? scaler->scaleFactor() : 1.0f;
    // Converts pixels to strip units: at a scale factor of 0.5, a move of 100 pixels counts as
    // 200. A zero factor is treated as 1 to avoid dividing by it.
    dragingDelta += eventData.delta.x / (scale != 0 ? scale : 1.0f);
    const float f = -dragingDelta / pageSize;
    // Dragging left gives a positive `f`, towards the next page. Past the first or last page the
    // distance is dropped and the strip stays where it is.
    if ((f > 0 && currentPageIndex_ >= pageCount() - 1) || (f < 0 && currentPageIndex_ <= 0)) {
        dragingDelta = 0;
        return;
    }
    setStripX(panelX + dragingDelta);
}

void PageSwiper::OnEndDrag(PointerEventData&) {
    const float f = -dragingDelta / pageSize;
    float target = panelX;
    // With pages of 1080 and a threshold of 0.2, a drag of -270 gives 0.25: the index goes up by
    // one and the target becomes `panelX` - 1080. A drag of -108 gives 0.1 and slides back.
    if (std::fabs(f) >= percentThreshold) {
        if (f > 0 && currentPageIndex_ < pageCount() - 1) {
            setCurrentPageIndex(currentPageIndex_ + 1);
            target -= pageSize;
        } else if (f < 0 && currentPageIndex_ > 0) {
            setCurrentPageIndex(currentPageIndex_ - 1);
            target += pageSize;
        }
        slideTo(target);
        panelX = target;
    } else {
        slideTo(panelX);
    }
    dragingDelta = 0;
}

void PageSwiper::slideTo(float x) {
    slide_.Kill();
    Ref<GameObject> self = &gameObject();
    slide_ = Tween::To([this] { return stripX(); }, [this](float v) { setStripX(v); }, x, pagingDuration)
                 .SetEase(pagingEase)
                 .SetLink(self);
}

void PageSwiper::ChangePage(int pIdx) {
    if (pIdx < 0 || pIdx == currentPageIndex_ || pIdx >= pageCount())
        return;
    // Later pages lie further left: from page 0 at x 0, page 2 rests at -2160.
    const float target = panelX - pageSize * static_cast<float>(pIdx - currentPageIndex_);
    slideTo(target);
    panelX = target;
    currentPageIndex_ = pIdx;
}

} // namespace tromo
