/*
 * Turns input samples into calls on UI handlers. Update feeds each pointer sample to process,
 * which keeps one Pointer per id and splits its life into press, move and release; wheel scrolls
 * follow with event data of their own. raycastTop decides what lies under a position, and its
 * answer, kept in pointerEnter, steers who gets the press, the drag and the click. Handlers run
 * synchronously inside these steps and may change the selection or destroy objects, so targets are
 * held as Refs and the order of the state changes matters.
 */
#include "platform/ui/EventSystem.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/UiLayout.h"

namespace tromo::platform {
namespace {

// A handle, not a pointer: the engine may go away without running OnDestroy, and a handle to a dead
// object reads as null.
Ref<EventSystem>& currentSystem() {
    static Ref<EventSystem> system;
    return system;
}

bool isUi(const Ref<GameObject>& object) {
    return object && object->rectTransform();
}

bool takesRaycasts(const Canvas& root) {
    const auto* raycaster = root.GetComponent<GraphicRaycaster>();
    return !raycaster || raycaster->enabled();
}

} // namespace

std::function<GameObject*(Vector2)> EventSystem::worldRaycast;

EventSystem* EventSystem::current() {
    return currentSystem().get();
}

void EventSystem::Awake() {
    if (EventSystem* other = current(); other && other != this) {
        Engine::current().Destroy(&gameObject());
        return;
    }
    currentSystem() = this;
    Engine::current().DontDestroyOnLoad(gameObject());
}

void EventSystem::OnDestroy() {
    // A duplicate is destroyed while the first system lives on, so it must leave the handle alone.
    if (current() == this)
        currentSystem().reset();
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPosition) {
    std::vector<RaycastResult> hits;
    const std::vector<UiDrawItem> items = collectUiDrawList();
    const Canvas* lastRoot = nullptr;
    bool rootTakes = true;
    // The draw list runs from back to front, so walking it backwards yields the topmost hit first,
    // which raycastTop relies on.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        // The raycaster is looked up once per run of items with the same root. lastRoot starts
        // null, so the first item does the lookup; sortingRoot must not be null, as it is
        // dereferenced.
        if (it->sortingRoot != lastRoot) {
            lastRoot = it->sortingRoot;
            rootTakes = takesRaycasts(*lastRoot);
        }
        if (!rootTakes || !it->graphic->raycastTarget || !it->blocksRaycasts)
            continue;
        // A point inside the rectangle but outside the clip is a miss: with x from 0 to 100
        // clipped to 0 to 50, a press at 70 falls through to what lies behind.
        if (!it->rect.contains(screenPosition) || (it->clip && !it->clip->contains(screenPosition)))
            continue;
        hits.push_back({&it->graphic->gameObject(), it->graphic, it->sortingRoot});
    }
    return hits;
}

GameObject* EventSystem::raycastTop(Vector2 position) const {
    const auto hits = RaycastAll(position);
    if (!hits.empty())
        return hits.front().gameObject;
    // The world is asked after the UI has no hit, so a widget hides the 3D object behind it.
    return worldRaycast ? worldRaycast(position) : nullptr;
}

void EventSystem::SetSelectedGameObject(GameObject* selected) {
    // A handler that selects something else while the selection changes gets its way afterwards.
    if (changingSelection_) {
        // One slot is kept, so the last request made during a change wins.
        pendingSelection_ = selected;
        selectionPending_ = true;
        return;
    }
    changingSelection_ = true;
    Ref<GameObject> target(selected);
    for (int round = 0;; ++round) {
        // Rounds 0 to 7 may each change the selection. After that the request still waiting is
        // dropped, which ends a loop of two handlers selecting each other.
        if (round == 8) {
            Log::warning("selection handlers keep selecting each other; leaving the selection as it is");
            break;
        }
        if (selected_.get() != target.get()) {
            // selected_ is switched before either handler runs, so OnDeselect already sees the new
            // selection. If OnSelect of B then selects C, the request waits and the next round
            // deselects B and selects C.
            Ref<GameObject> previous = selected_;
            selected_ = target;
            ExecuteEvent<IDeselectHandler>(previous.get(), [](IDeselectHandler& h) { h.OnDeselect(); });
            ExecuteEvent<ISelectHandler>(target.get(), [](ISelectHandler& h) { h.OnSelect(); });
        }
        if (!selectionPending_)
            break;
        selectionPending_ = false;
        target = pendingSelection_;
    }
    selectionPending_ = false;
    changingSelection_ = false;
}

bool EventSystem::IsPointerOverGameObject() const {
    for (auto& [id, pointer] : pointers_) {
        // This reads the result of the last raycast and does no new one, so something that has
        // moved since then is not noticed.
        if (isUi(pointer.data.pointerEnter))
            return true;
    }
    return false;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && isUi(it->second.data.pointerEnter);
}

void EventSystem::Update() {
    if (current() != this)
        return; // a duplicate waiting for its destruction
    Input& input = Engine::current().input();
    const std::vector<PointerSample> samples = input.pointerSamples();
    for (const PointerSample& sample : samples)
        process(sample);
    const std::vector<Input::Scroll> scrolls = input.scrolls();
    for (const Input::Scroll& s : scrolls)
        scroll(s);
}

void EventSystem::process(const PointerSample& sample) {
    // The first sample of an id creates its entry. Entries are not erased, and map references stay
    // valid when others are added, so p can be held across handler calls.
    Pointer& pointer = pointers_[sample.id];
    PointerEventData& p = pointer.data;
    p.pointerId = sample.id;
    switch (sample.phase) {
    case PointerPhase::Down:
        // This must come before the new position is stored: the old press ends where it was last
        // seen.
        if (pointer.pressed)
            release(p); // the front end lost an up; finish that press first
        p.position = sample.position;
        p.delta = {};
        p.pointerEnter = raycastTop(p.position);
        pointer.pressed = true;
        press(p);
        break;
    case PointerPhase::Move:
        if (pointer.pressed) {
            move(p, sample.position);
        } else {
            // Without a press, a move just refreshes what is under the pointer and calls no
            // handler.
            p.delta = sample.position - p.position;
            p.position = sample.position;
            p.pointerEnter = raycastTop(p.position);
        }
        break;
    case PointerPhase::Up:
        if (!pointer.pressed)
            break;
        // The last stretch counts as a move, so release tests the click against the final
        // position. Pressed at (10,10) and lifted at (40,10), the pointer has moved 30 pixels, so
        // with the default threshold a drag begins here and ends in release.
        if (sample.position != p.position)
            move(p, sample.position);
        pointer.pressed = false;
        release(p);
        break;
    }
}

void EventSystem::deselectIfSelectionChanged(GameObject* pressed) {
    // Pressing inside the selected object keeps the selection; pressing anything else, or nothing,
    // clears it. Selecting the pressed object is left to its own handlers.
    GameObject* handler = GetEventHandler<ISelectHandler>(pressed);
    if (handler != selected_.get())
        SetSelectedGameObject(nullptr);
}

void EventSystem::press(PointerEventData& p) {
    p.eligibleForClick = true;
    p.dragging = false;
    p.useDragThreshold = true;
    p.pressPosition = p.position;
    p.pointerPress = nullptr;
    p.pointerDrag = nullptr;
    Ref<GameObject> over = p.pointerEnter;
    p.rawPointerPress = over;

    // This runs before the down event, or a field that selects itself in OnPointerDown would be
    // deselected again at once.
    deselectIfSelectionChanged(over.get());
    GameObject* handler = ExecuteHierarchy<IPointerDownHandler>(
        over.get(), [&p](IPointerDownHandler& h) { h.OnPointerDown(p); });
    // Without a down handler the press still belongs to whatever would take the click.
    if (!handler)
        handler = GetEventHandler<IPointerClickHandler>(over.get());
    p.pointerPress = handler;

    p.pointerDrag = GetEventHandler<IDragHandler>(over.get());
    ExecuteEvent<IInitializePotentialDragHandler>(
        p.pointerDrag.get(), [&p](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(p); });
}

void EventSystem::move(PointerEventData& p, Vector2 position) {
    p.delta = position - p.position;
    p.position = position;
    p.pointerEnter = raycastTop(position);
    if (!p.pointerDrag)
        return;
    if (!p.dragging) {
        // The distance is measured from the start of the press, so slow steps add up: with
        // threshold 10, the fourth 3-pixel step reaches 12 and starts the drag. Exactly 10 does
        // not.
        const bool beyond = (p.position - p.pressPosition).magnitude() > static_cast<float>(dragThreshold);
        if (p.useDragThreshold && !beyond)
            return;
        ExecuteEvent<IBeginDragHandler>(p.pointerDrag.get(),
                                        [&p](IBeginDragHandler& h) { h.OnBeginDrag(p); });
        // This is set after OnBeginDrag, which therefore still sees dragging false. From here on
        // the threshold is not tested again, even if the pointer comes back.
        p.dragging = true;
    }
    // A drag handled elsewhere than the press cancels the press: no click at the end.
    if (p.pointerPress && p.pointerPress != p.pointerDrag) {
        // A button inside a dragged list gets its up event here, and clearing pointerPress keeps
        // release from sending it another. When one object handles both press and drag, the press
        // survives and may still end in a click.
        ExecuteEvent<IPointerUpHandler>(p.pointerPress.get(),
                                        [&p](IPointerUpHandler& h) { h.OnPointerUp(p); });
        p.eligibleForClick = false;
        p.pointerPress = nullptr;
        p.rawPointerPress = nullptr;
    }
    ExecuteEvent<IDragHandler>(p.pointerDrag.get(), [&p](IDragHandler& h) { h.OnDrag(p); });
}

void EventSystem::release(PointerEventData& p) {
    ExecuteEvent<IPointerUpHandler>(p.pointerPress.get(), [&p](IPointerUpHandler& h) { h.OnPointerUp(p); });
    GameObject* clickHandler = GetEventHandler<IPointerClickHandler>(p.pointerEnter.get());
    // The click needs the same handler under the pointer at the end as at the press, so sliding
    // off a button before lifting gives it an up but no click.
    if (p.pointerPress && p.pointerPress.get() == clickHandler && p.eligibleForClick) {
        ExecuteEvent<IPointerClickHandler>(clickHandler,
                                           [&p](IPointerClickHandler& h) { h.OnPointerClick(p); });
    }
    // dragging is true only after OnBeginDrag was sent, so each end event has its begin.
    if (p.pointerDrag && p.dragging) {
        ExecuteEvent<IEndDragHandler>(p.pointerDrag.get(), [&p](IEndDragHandler& h) { h.OnEndDrag(p); });
    }
    p.eligibleForClick = false;
    p.dragging = false;
    p.pointerPress = nullptr;
    p.rawPointerPress = nullptr;
    p.pointerDrag = nullptr;
}

void EventSystem::scroll(const Input::Scroll& s) {
    // Fresh event data leaves a press that is under way in pointers_ untouched.
    PointerEventData p;
    p.pointerId = -1;
    p.position = s.position;
    p.scrollDelta = s.delta;
    p.pointerEnter = raycastTop(s.position);
    ExecuteHierarchy<IScrollHandler>(p.pointerEnter.get(), [&p](IScrollHandler& h) { h.OnScroll(p); });
}

} // namespace tromo::platform
