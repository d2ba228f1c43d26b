#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"
#include "platform/ui/EventHandlers.h"

#include <vector>

namespace tromo::platform {
class CanvasScaler;
}

namespace tromo {

// A horizontal strip of pages that the finger drags sideways; it rests on one page at a time and turns
// the page when a drag covers enough of it. The strip's x is its rectangle's anchored x, which is what
// lays it out.
class PageSwiper : public platform::Component,
                   public platform::IInitializePotentialDragHandler,
                   public platform::IBeginDragHandler,
                   public platform::IDragHandler,
                   public platform::IEndDragHandler {
    TROMO_COMPONENT(PageSwiper)
public:
    // Where the strip rests for the current page.
    float panelX = 0;
    // The fraction of a page a drag must cover to turn the page.
    float percentThreshold = 0.2f;
    // The pages in navigation order; index 0 is the home page.
    std::vector<platform::Ref<platform::RectTransform>> pages;
    platform::Ref<platform::CanvasScaler> canvasScaler;
    float pageSize = 1080;
    platform::Event<int> OnCurrentPageIdxChanged;
    // Distance dragged since the drag began, in the strip's units.
    float dragingDelta = 0;
    float pagingDuration = 0.2f;
    platform::Ease pagingEase = platform::Ease::OutSine;

    int CurrentPageIndex() const { return currentPageIndex_; }
    // Raises OnCurrentPageIdxChanged.
    void setCurrentPageIndex(int index);
    // Slides to the page without raising OnCurrentPageIdxChanged; out-of-range and current pages are ignored.
    void ChangePage(int pIdx);

    void OnInitializePotentialDrag(platform::PointerEventData& eventData) override;
    void OnBeginDrag(platform::PointerEventData& eventData) override;
    void OnDrag(platform::PointerEventData& eventData) override;
    void OnEndDrag(platform::PointerEventData& eventData) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    int pageCount() const { return static_cast<int>(pages.size()); }
    float stripX() const;
    void setStripX(float x);
    void slideTo(float x);

    int currentPageIndex_ = 0;
    platform::Tween slide_;
};

} // namespace tromo
