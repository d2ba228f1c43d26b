#include "platform/ui/UiLayout.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectMask2D.h"

#include <algorithm>

namespace tromo::platform {
namespace {

Rect normalized(Rect r) {
    if (r.width < 0) {
        r.x += r.width;
        r.width = -r.width;
    }
    if (r.height < 0) {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}

const Canvas* enabledCanvasOn(const GameObject& o) {
    const Canvas* canvas = o.GetComponent<Canvas>();
    return canvas && canvas->enabled() ? canvas : nullptr;
}

// What a Mask or RectMask2D on the object does to its children's clipping, and whether it hides its own
// graphic.
bool clipsChildren(const GameObject& o) {
    for (auto& c : o.components()) {
        if (!c->enabled())
            continue;
        if (dynamic_cast<const Mask*>(c.get()) || dynamic_cast<const RectMask2D*>(c.get()))
            return true;
    }
    return false;
}

bool hidesOwnGraphic(const GameObject& o) {
    const Mask* mask = o.GetComponent<Mask>();
    return mask && mask->enabled() && !mask->showMaskGraphic;
}

struct Walk {
    std::vector<UiDrawItem>& out;
    Canvas* root;

    void visit(const GameObject& o, const UiFrame& frame, CanvasGroup::Effect inherited,
               std::optional<Rect> clip) {
        const CanvasGroup::Effect effect = CanvasGroup::applyOwn(o, inherited);
        const Rect rect = frame.screenRect();
        const bool hidden = hidesOwnGraphic(o);
        for (auto& c : o.components()) {
            auto* graphic = dynamic_cast<Graphic*>(c.get());
            if (!graphic || !graphic->enabled())
                continue;
            out.push_back({graphic, root, rect, clip, effect.alpha, effect.blocksRaycasts, !hidden});
        }
        if (clipsChildren(o))
            clip = clip ? intersectRects(*clip, rect) : rect;
        for (auto& child : o.children()) {
            if (!child->activeInHierarchy())
                continue;
            const RectTransform* childRect = child->rectTransform();
            if (!childRect)
                continue;
            if (const Canvas* nested = enabledCanvasOn(*child); nested && nested->overrideSorting)
                continue;
            visit(*child, childFrame(frame, *childRect), effect, clip);
        }
    }
};

// The clipping that masks above an object impose on it.
std::optional<Rect> clipAbove(const GameObject& o) {
    std::optional<Rect> clip;
    for (const GameObject* p = o.parent(); p; p = p->parent()) {
        if (!clipsChildren(*p) || !p->rectTransform())
            continue;
        const Rect r = screenRect(*p->rectTransform());
        clip = clip ? intersectRects(*clip, r) : r;
    }
    return clip;
}

} // namespace

Rect UiFrame::toScreen(Rect r) const {
    const Vector2 a = toScreen(Vector2{r.x, r.y});
    return normalized({a.x, a.y, r.width * scale.x, r.height * scale.y});
}

Vector2 UiFrame::fromScreen(Vector2 screenPoint) const {
    const Vector2 d = screenPoint - origin;
    return {scale.x != 0 ? d.x / scale.x : 0, scale.y != 0 ? d.y / scale.y : 0};
}

UiFrame canvasFrame(const Canvas& rootCanvas) {
    const float factor = rootCanvas.scaleFactor();
    const auto& screen = Engine::current().screen();
    UiFrame frame;
    frame.rect = {0, 0, static_cast<float>(screen.width) / factor,
                  static_cast<float>(screen.height) / factor};
    frame.scale = {factor, factor};
    return frame;
}

UiFrame childFrame(const UiFrame& parent, const RectTransform& child) {
    UiFrame frame;
    frame.rect = child.rectIn(parent.rect);
    const Vector2 pivot{frame.rect.x + frame.rect.width * child.pivot.x,
                        frame.rect.y + frame.rect.height * child.pivot.y};
    const Vector2 k{child.localScale.x, child.localScale.y};
    frame.origin = parent.origin + (pivot - pivot * k) * parent.scale;
    frame.scale = parent.scale * k;
    return frame;
}

UiFrame uiFrame(const RectTransform& rect) {
    // The chain from this object up to its topmost UI ancestor; the layout starts at the topmost canvas.
    std::vector<const GameObject*> chain;
    const Canvas* root = nullptr;
    std::size_t rootIndex = 0;
    // A canvas counts even on an object without a RectTransform (scene data that gave it no "rect").
    for (const GameObject* o = &rect.gameObject(); o; o = o->parent()) {
        const Canvas* c = enabledCanvasOn(*o);
        if (!o->rectTransform() && !c)
            break;
        chain.push_back(o);
        if (c) {
            root = c;
            rootIndex = chain.size() - 1;
        }
    }
    UiFrame frame;
    std::size_t next = chain.size();
    if (root) {
        frame = canvasFrame(*root); // the canvas itself covers the screen
        next = rootIndex;
    } else {
        const auto& screen = Engine::current().screen();
        frame.rect = {0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)};
    }
    while (next > 0) {
        --next;
        if (const RectTransform* r = chain[next]->rectTransform())
            frame = childFrame(frame, *r);
    }
    return frame;
}

Rect screenRect(const RectTransform& rect) {
    return uiFrame(rect).screenRect();
}

Vector2 screenToLocal(const RectTransform& rect, Vector2 screenPoint) {
    const UiFrame frame = uiFrame(rect);
    const Vector2 p = frame.fromScreen(screenPoint);
    return {p.x - (frame.rect.x + frame.rect.width * rect.pivot.x),
            p.y - (frame.rect.y + frame.rect.height * rect.pivot.y)};
}

Rect intersectRects(Rect a, Rect b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    if (x1 < x0 || y1 < y0)
        return {a.x, a.y, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

std::vector<UiDrawItem> collectUiDrawList() {
    std::vector<Canvas*> roots;
    for (Canvas* canvas : Engine::current().FindObjectsOfType<Canvas>()) {
        if (canvas->isSortingRoot())
            roots.push_back(canvas);
    }
    // Creation order already holds for equal orders; a stable sort keeps it.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<UiDrawItem> items;
    for (Canvas* canvas : roots) {
        const GameObject& o = canvas->gameObject();
        const RectTransform* rect = o.rectTransform();
        UiFrame frame;
        std::optional<Rect> clip;
        if (canvas->isRootCanvas()) {
            frame = canvasFrame(*canvas);
        } else {
            if (!rect)
                continue;
            frame = uiFrame(*rect);
            clip = clipAbove(o);
        }
        const CanvasGroup::Effect above =
            o.parent() ? CanvasGroup::effectOn(*o.parent()) : CanvasGroup::Effect{};
        Walk{items, canvas}.visit(o, frame, above, clip);
    }
    return items;
}

} // namespace tromo::platform
