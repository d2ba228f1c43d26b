/*
 * Each frame collects the active children that are event displays, decides whose turn it is, and
 * then writes opacity and input flags to all of them. Rewriting every one means a display that has
 * just become ready is hidden in the same frame unless it is its turn.
 */
#include "home/EventDisplayCarousel.h"

#include "home/DisplayEvent.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/CanvasGroup.h"

#include <algorithm>
#include <vector>

namespace tromo {

using namespace platform;

void EventDisplayCarousel::bind(TypeBuilder<EventDisplayCarousel>& b) {
    b.TROMO_FIELD(secondsPerDisplay);
}

void EventDisplayCarousel::Update() {
    std::vector<GameObject*> ready;
    for (const auto& child : gameObject().children()) {
        if (child->activeSelf() && child->GetComponent<DisplayEvent>())
            ready.push_back(child.get());
    }
    // A display that was removed or went inactive is not found here, so the first ready one takes
    // over at once with a full turn.
    const auto current = std::find(ready.begin(), ready.end(), shown_.get());
    shownFor_ += Time::deltaTime();
    if (current == ready.end()) {
        shown_ = ready.empty() ? nullptr : ready.front();
        shownFor_ = 0;
    } else if (shownFor_ >= secondsPerDisplay) {
        // After the last display the turn wraps to the first; a lone display simply follows
        // itself.
        shown_ = std::next(current) == ready.end() ? ready.front() : *std::next(current);
        shownFor_ = 0;
    }
    for (GameObject* display : ready) {
        CanvasGroup* group = display->GetComponent<CanvasGroup>();
        if (!group)
            group = &display->AddComponent<CanvasGroup>();
        const bool isShown = display == shown_.get();
        group->alpha = isShown ? 1.0f : 0.0f;
        group->interactable = isShown;
        group->blocksRaycasts = isShown;
    }
}

} // namespace tromo
