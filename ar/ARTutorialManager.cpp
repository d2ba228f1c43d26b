/*
 * Switches the tutorial overlay between its pages. Setting a state activates the pages that carry
 * it and deactivates the others, skipping destroyed ones.
 */
#include "ar/ARTutorialManager.h"

#include "app/Utils.h"
#include "ar/ARTutorial.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"

namespace tromo {

using namespace platform;

void ARTutorialManager::bind(TypeBuilder<ARTutorialManager>& b) {
    b.TROMO_FIELD(canvas).TROMO_FIELD(tutorials).TROMO_FIELD(currentState);
}

void ARTutorialManager::Awake() {
    // Applying the bound state at once puts the pages in step with it before anyone sets a new
    // one.
    State(currentState);
}

void ARTutorialManager::State(STATE state) {
    currentState = state;
    for (const Ref<ARTutorial>& page : tutorials)
        if (ARTutorial* shown = page.get())
            shown->gameObject().SetActive(shown->State() == state);
    if (state != STATE::NONE)
        if (Canvas* overlay = canvas.get())
            Utils::bringCanvasToFront(overlay->gameObject());
}

} // namespace tromo
