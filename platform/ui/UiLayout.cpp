/*
 * Works out where UI objects lie on the screen and in what order their graphics are drawn. A frame
 * starts at a canvas or the bare screen and is passed down the parent chain, each step adding one
 * object's layout, pivot and scale. The draw list sorts the canvases that draw on their own and
 * walks the tree under each, carrying the frame, the group effect and the clip from parent to
 * child. Apart from a table of component roles, nothing is kept between calls.
 */
#include "platform/ui/UiLayout.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectMask2D.h"

#include <algorithm>
#include <cstdint>
#include <typeinfo>
#include <unordered_map>

namespace tromo::platform {
namespace {

// A negative scale mirrors a rectangle and leaves its size negative. The corner moves so that the
// area stays the same: x 10 with width -4 becomes x 6 with width 4.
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

// The roles are bits because one component type can have several of them.
enum Role : unsigned { kGraphic = 1, kGroup = 2, kMask = 4, kRectMask = 8, kCanvas = 16 };

// What a component is to the canvases. That depends only on its dynamic type, so each type is asked once:
// the walk over thousands of objects then costs no chain of dynamic_casts per component.
unsigned rolesOf(const Component& c) {
    // A small direct-mapped table in front of the map: a screen has only a few dozen component types.
    struct Slot {
        const std::type_info* type = nullptr;
        unsigned roles = 0;
    };
    // Both tables outlive the call and are used without a lock, so two threads must not be in here
    // at once.
    static Slot recent[64];
    static std::unordered_map<const std::type_info*, unsigned> known;
    const std::type_info* type = &typeid(c);
    // The low four address bits say little, since type objects are aligned; the next six pick one
    // of the 64 slots. Two types may share a slot: the later one then replaces the earlier, which
    // is found again in the map.
    Slot& slot = recent[(reinterpret_cast<std::uintptr_t>(type) >> 4) & 63];
    if (slot.type == type)
        return slot.roles;
    unsigned roles = 0;
    if (auto it = known.find(type); it != known.end()) {
        roles = it->second;
    } else {
        if (dynamic_cast<const Graphic*>(&c))
            roles |= kGraphic;
        if (dynamic_cast<const CanvasGroup*>(&c))
            roles |= kGroup;
        if (dynamic_cast<const Mask*>(&c))
            roles |= kMask;
        if (dynamic_cast<const RectMask2D*>(&c))
            roles |= kRectMask;
        if (dynamic_cast<const Canvas*>(&c))
            roles |= kCanvas;
        // Types with no role are stored too, so that they are not cast again either.
        known.emplace(type, roles);
    }
    slot = {type, roles};
    return roles;
}

bool clipsChildren(const GameObject& o) {
    for (auto& c : o.components()) {
        if ((rolesOf(*c) & (kMask | kRectMask)) && c->enabled())
            return true;
    }
    return false;
}

struct Walk {
    std::vector<UiDrawItem>& out;
    Canvas* root;

    // The effect and the clip are passed by value: what an object changes reaches its descendants
    // but not its siblings. `sortingRoot` is true just for the object where the walk starts, which
    // keeps that canvas from being skipped as a nested one.
    void visit(const GameObject& o, const UiFrame& frame, CanvasGroup::Effect effect,
               std::optional<Rect> clip, bool sortingRoot) {
        bool clips = false, hidden = false;
        // Items from this index on belong to this object until its children are visited.
        const std::size_t first = out.size();
        for (auto& c : o.components()) {
            const unsigned roles = rolesOf(*c);
            if (roles == 0 || !c->enabled())
                continue;
            // A nested canvas with its own sorting is drawn as a root of its own.
            if ((roles & kCanvas) && !sortingRoot && static_cast<const Canvas&>(*c).overrideSorting) {
                // A graphic listed before the canvas component may already be in the list, so it
                // is taken back before the subtree is left to the canvas's own walk.
                out.resize(first);
                return;
            }
            if (roles & kGraphic)
                out.push_back({static_cast<Graphic*>(c.get()), root});
            if (roles & kGroup)
                effect = static_cast<const CanvasGroup&>(*c).applyTo(effect);
            if (roles & (kMask | kRectMask))
                clips = true;
            if ((roles & kMask) && !static_cast<const Mask&>(*c).showMaskGraphic)
                hidden = true;
        }
        const Rect rect = frame.screenRect();
        // The object's groups and masks apply to its graphics whatever the order of its components.
        for (std::size_t i = first; i < out.size(); ++i) {
            UiDrawItem& item = out[i];
            item.rect = rect;
            item.clip = clip;
            item.groupAlpha = effect.alpha;
            item.blocksRaycasts = effect.blocksRaycasts;
            item.visible = !hidden;
        }
        // The clip is narrowed after the object's own items have received theirs, so a mask cuts
        // its children and not its own graphic.
        if (clips)
            clip = clip ? intersectRects(*clip, rect) : rect;
        for (auto& child : o.children()) {
            if (!child->activeInHierarchy())
                continue;
            // A child without a RectTransform has no frame to pass on, so its whole subtree is
            // left out of this walk.
            if (const RectTransform* childRect = child->rectTransform())
                visit(*child, childFrame(frame, *childRect), effect, clip, false);
        }
    }
};

// The clipping that masks above an object impose on it.
std::optional<Rect> clipAbove(const GameObject& o) {
    // Starts at the parent, because an object's own mask clips just its children. The result stays
    // empty, meaning unclipped, when no mask is found.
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
    // A scale of 0 squeezes everything onto one point and cannot be undone, so that axis answers 0
    // instead of dividing by zero.
    return {scale.x != 0 ? d.x / scale.x : 0, scale.y != 0 ? d.y / scale.y : 0};
}

// With a factor of 2 on a 1920 by 1080 screen the rectangle is 960 by 540 units and the scale 2,
// so screenRect() gives the full screen again.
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
    // The origin is moved so that the pivot lands where the parent's map puts it. With the pivot
    // at 100, a local scale of 0.5 and a parent at origin 0 and scale 2, the origin is 100 and the
    // scale 1, and the pivot maps to 200 either way.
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
            // Overwritten at each canvas on the way up, so the topmost one remains.
            root = c;
            rootIndex = chain.size() - 1;
        }
    }
    UiFrame frame;
    std::size_t next = chain.size();
    if (root) {
        frame = canvasFrame(*root); // the canvas itself covers the screen
        // The loop below decrements first, so it begins with the object under the canvas. For a
        // chain of button, panel and canvas the index is 2, and panel and then button are applied.
        next = rootIndex;
    } else {
        const auto& screen = Engine::current().screen();
        frame.rect = {0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)};
    }
    while (next > 0) {
        --next;
        // A canvas object without a RectTransform passes its parent's frame on unchanged.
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
    // With x ranges 0 to 10 and 20 to 25, x0 is 20 and x1 is 10, so nothing is shared. Rectangles
    // that merely touch pass this test and give an overlap of zero width or height.
    if (x1 < x0 || y1 < y0)
        return {a.x, a.y, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

std::vector<UiDrawItem> collectUiDrawList() {
    std::vector<Canvas*> roots;
    for (Canvas* canvas : Canvas::all()) {
        if (canvas->isActiveAndEnabled() && canvas->isSortingRoot())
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
            // A nested canvas starts its own walk, so what its ancestors would have handed down is
            // rebuilt here: first the frame, then the clip.
            frame = uiFrame(*rect);
            clip = clipAbove(o);
        }
        // Taken from the parent because visit applies the object's own groups; starting at the
        // object would apply them twice.
        const CanvasGroup::Effect above =
            o.parent() ? CanvasGroup::effectOn(*o.parent()) : CanvasGroup::Effect{};
        Walk{items, canvas}.visit(o, frame, above, clip, true);
    }
    return items;
}

} // namespace tromo::platform
