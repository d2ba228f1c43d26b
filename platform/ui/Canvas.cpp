/*
 * Registers each canvas in a shared list for as long as it lives, and answers sorting and nesting
 * questions from that list and the object hierarchy. Nothing about nesting is cached: each call
 * walks the parents again.
 */
#include "platform/ui/Canvas.h"

#include "platform/ui/CanvasScaler.h"

#include <algorithm>

namespace tromo::platform {

namespace {

// Construction and destruction keep it exact: the engine may drop objects without their hooks, never
// without their destructors.
std::vector<Canvas*>& canvases() {
    // Being local to the function, the list is constructed by the time the first canvas registers.
    static std::vector<Canvas*> list;
    return list;
}

} // namespace

Canvas::Canvas() {
    canvases().push_back(this);
}

Canvas::~Canvas() {
    std::erase(canvases(), this);
}

const std::vector<Canvas*>& Canvas::all() {
    return canvases();
}

int Canvas::maxSortingOrder() {
    const auto& list = canvases();
    if (list.empty())
        return 0;
    // Starting from a real canvas rather than 0 lets all-negative orders give a negative result.
    int highest = list.front()->sortingOrder;
    for (const Canvas* c : list)
        highest = std::max(highest, c->sortingOrder);
    return highest;
}

Canvas* Canvas::parentCanvas() const {
    for (GameObject* o = gameObject().parent(); o; o = o->parent()) {
        // A disabled canvas is passed over and the search goes on above it.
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
