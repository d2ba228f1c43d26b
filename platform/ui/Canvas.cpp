#include "platform/ui/Canvas.h"

#include "platform/engine/Engine.h"
#include "platform/ui/CanvasScaler.h"

#include <algorithm>

namespace tromo::platform {

int Canvas::MaxSortingOrder() {
    const auto canvases = Engine::current().FindObjectsOfType<Canvas>(true);
    if (canvases.empty())
        return 0;
    int highest = canvases.front()->sortingOrder;
    for (const Canvas* c : canvases)
        highest = std::max(highest, c->sortingOrder);
    return highest;
}

Canvas* Canvas::parentCanvas() const {
    for (GameObject* o = gameObject().parent(); o; o = o->parent()) {
        if (auto* c = o->GetComponent<Canvas>(); c && c->enabled())
            return c;
    }
    return nullptr;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    while (Canvas* above = root->parentCanvas())
        root = above;
    return root;
}

float Canvas::scaleFactor() const {
    const Canvas* root = this;
    while (const Canvas* above = root->parentCanvas())
        root = above;
    const auto* scaler = root->GetComponent<CanvasScaler>();
    return scaler && scaler->enabled() ? scaler->scaleFactor() : 1.0f;
}

} // namespace tromo::platform
