/*
 * Keeps an index into a list of options, and builds the open list from new objects each time it is
 * shown. A click on the field leads to Show() or Hide(); buildList() puts a blocker under the root
 * canvas and the list under the field, and their components call back into Hide() or choose().
 * setValue(), SetValueWithoutNotify() and OnEnable() share set(), which clamps the index and
 * refreshes the caption. The reference list_ alone tells whether the list is open, so Hide()
 * clears it together with blocker_.
 */
#include "platform/ui/Dropdown.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UiLayout.h"

#include <algorithm>
#include <string>

namespace tromo::platform {

// One option of the open list: pressing it chooses it. A press that became a drag scrolls the list
// instead, as the event system sends no click after a drag. It takes the press itself, or the press
// would go up the hierarchy to the field, which is no option, and the click would be lost.
class DropdownItem : public Component, public IPointerDownHandler, public IPointerClickHandler {
public:
    Ref<Dropdown> owner;
    int index = 0;

    void OnPointerDown(PointerEventData&) override {}
    void OnPointerClick(PointerEventData&) override {
        if (Dropdown* dropdown = owner.get())
            dropdown->choose(index);
    }
};

// Behind the open list, over everything else: a press outside the list closes it.
class DropdownBlocker : public Component, public IPointerClickHandler {
public:
    Ref<Dropdown> owner;

    void OnPointerClick(PointerEventData&) override {
        if (Dropdown* dropdown = owner.get())
            dropdown->Hide();
    }
};

namespace {

// Spans the parent's width and places the object's top edge at y from the parent's top. As y
// points up, lower rows take negative values: with rows 96 high, row 2 sits at -192.
RectTransform& hangFromTop(GameObject& o, float y, float height) {
    RectTransform& rect = *o.rectTransform();
    rect.anchorMin = {0, 1};
    rect.anchorMax = {1, 1};
    rect.pivot = {0.5f, 1};
    rect.anchoredPosition = {0, y};
    rect.sizeDelta = {0, height};
    return rect;
}

Canvas& sortOnTop(GameObject& o, int order) {
    Canvas& canvas = o.AddComponent<Canvas>();
    // Without this the nested canvas would draw with its sorting root and its own order would not
    // count.
    canvas.overrideSorting = true;
    canvas.sortingOrder = order;
    return canvas;
}

} // namespace

void Dropdown::bind(TypeBuilder<Dropdown>& b) {
    b.field("interactable", &Dropdown::interactable)
        .field("targetGraphic", &Dropdown::targetGraphic)
        .field("transition", &Dropdown::transition)
        .field("normalColor", &Dropdown::normalColor)
        .field("pressedColor", &Dropdown::pressedColor)
        .field("disabledColor", &Dropdown::disabledColor);
    // The value is bound to the member itself, past setValue(), so loaded data may be out of range
    // until OnEnable() clamps it.
    b.TROMO_FIELD(captionText)
        .TROMO_FIELD(options)
        .TROMO_FIELD(onValueChanged)
        .field("value", &Dropdown::value_);
    b.TROMO_FIELD(itemHeight).TROMO_FIELD(visibleItems).TROMO_FIELD(listColor).TROMO_FIELD(listSprite);
    b.TROMO_FIELD(selectedColor);
}

void Dropdown::setValue(int index) {
    set(index, Notify::Yes);
}

void Dropdown::SetValueWithoutNotify(int index) {
    set(index, Notify::No);
}

void Dropdown::set(int index, Notify notify) {
    // With no options this is 0, which keeps the bounds of the clamp in order. With three options,
    // an index of 7 becomes 2.
    const int last = std::max(0, static_cast<int>(options.size()) - 1);
    index = std::clamp(index, 0, last);
    // Compared after clamping, so asking for 7 while the last option is already chosen notifies
    // nobody.
    const bool changed = index != value_;
    value_ = index;
    // The value and caption are both up to date before any listener runs.
    RefreshShownValue();
    if (changed && notify == Notify::Yes)
        onValueChanged.invoke(value_);
}

void Dropdown::AddOptions(const std::vector<std::string>& more) {
    options.insert(options.end(), more.begin(), more.end());
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    // An open list shows the options about to be cleared, so it has to go first.
    Hide();
    options.clear();
    // This reset does not raise onValueChanged.
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    Text* caption = captionText.get();
    if (!caption)
        return;
    // `options` is public and can shrink without value_ being clamped; the caption is then left
    // empty.
    const bool shown = value_ >= 0 && value_ < static_cast<int>(options.size());
    caption->richText = false; // an option is shown as written
    caption->setText(shown ? options[static_cast<std::size_t>(value_)] : std::string());
}

void Dropdown::OnEnable() {
    Selectable::OnEnable();
    // The value may come from data, before or after the options.
    set(value_, Notify::No);
}

void Dropdown::OnDisable() {
    // The blocker hangs under the root canvas, not the field, so it would outlast a disabled field
    // and go on taking presses.
    Hide();
    Selectable::OnDisable();
}

void Dropdown::OnDestroy() {
    Hide();
}

void Dropdown::OnPointerClick(PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable())
        return;
    if (IsExpanded())
        Hide();
    else
        Show();
}

// Climbs all the way up and lets each enabled canvas replace the one before, so the topmost wins.
// The climb starts at the field's own object; null means no enabled canvas, and Show() then does
// nothing.
GameObject* Dropdown::rootCanvasObject() const {
    GameObject* root = nullptr;
    for (GameObject* o = &gameObject(); o; o = o->parent()) {
        if (const Canvas* canvas = o->GetComponent<Canvas>(); canvas && canvas->enabled())
            root = o;
    }
    return root;
}

void Dropdown::Show() {
    if (IsExpanded() || options.empty() || !isActiveAndEnabled() || !IsInteractable())
        return;
    GameObject* canvasRoot = rootCanvasObject();
    if (!canvasRoot || !gameObject().rectTransform())
        return;
    buildList(*canvasRoot);
}

void Dropdown::buildList(GameObject& canvasRoot) {
    // Read before the new canvases exist, as they would count too. If the highest order is 5, the
    // blocker gets 6 and the list 7.
    const int order = Canvas::maxSortingOrder() + 1;

    GameObject& blocker = GameObject::Create("Blocker", &canvasRoot, TransformKind::Rect);
    blocker.rectTransform()->stretchToParent();
    sortOnTop(blocker, order);
    // The invisible image gives presses something to hit.
    blocker.AddComponent<Image>().color = Color{0, 0, 0, 0};
    blocker.AddComponent<DropdownBlocker>().owner = this;
    blocker_ = &blocker;

    const int count = static_cast<int>(options.size());
    // Three options with visibleItems at 5 give three rows, and a visibleItems of 0 still gives
    // one. Show() refuses empty options, so count is at least 1 and the bounds stay in order.
    const int rows = std::clamp(visibleItems, 1, count);
    const float height = itemHeight * static_cast<float>(rows);
    GameObject& list = GameObject::Create("Dropdown List", &gameObject(), TransformKind::Rect);
    RectTransform& listRect = *list.rectTransform();
    // Below the field, unless it would run off the bottom of the screen and there is more room above.
    const Rect field = screenRect(*gameObject().rectTransform());
    const float pixelsPerUnit = uiFrame(*gameObject().rectTransform()).scale.y;
    const float screenTop = static_cast<float>(Screen::height());
    // The list's height is in canvas units and the field in screen pixels, with y measured from
    // the bottom. A list of 480 units at scale 0.5 needs 240 pixels; a field 60 high at y = 100 on
    // an 800 pixel screen has 100 below and 640 above, so the list opens upwards.
    const bool below = field.y >= height * pixelsPerUnit || field.y >= screenTop - (field.y + field.height);
    // The anchors sit on the field's near edge and the pivot on the list's facing edge, so the two
    // touch in either direction.
    listRect.anchorMin = {0, below ? 0.0f : 1.0f};
    listRect.anchorMax = {1, below ? 0.0f : 1.0f};
    listRect.pivot = {0.5f, below ? 1.0f : 0.0f};
    listRect.anchoredPosition = {};
    listRect.sizeDelta = {0, height};
    sortOnTop(list, order + 1);
    Image& background = list.AddComponent<Image>();
    background.color = listColor;
    background.sprite = listSprite;
    list.AddComponent<RectMask2D>();
    ScrollRect& scroll = list.AddComponent<ScrollRect>();
    scroll.horizontal = false;
    scroll.vertical = true;
    scroll.scrollSensitivity = itemHeight / 2;

    GameObject& content = GameObject::Create("Content", &list, TransformKind::Rect);
    // The content is as tall as all the options together; the list's mask cuts it down to the
    // visible rows.
    RectTransform& contentRect = hangFromTop(content, 0, itemHeight * static_cast<float>(count));
    scroll.content = &contentRect;

    const Text* caption = captionText.get();
    for (int i = 0; i < count; ++i) {
        GameObject& item = GameObject::Create("Item " + std::to_string(i), &content, TransformKind::Rect);
        RectTransform& itemRect = hangFromTop(item, -itemHeight * static_cast<float>(i), itemHeight);
        if (count > rows) {
            // Narrowing happens about the centred pivot, so the row also moves left by half the
            // gutter: 32 narrower and 16 to the left keeps its left edge in place.
            itemRect.sizeDelta.x = -kScrollGutter;
            itemRect.anchoredPosition.x = -kScrollGutter / 2;
        }
        // Every option takes presses; only the chosen one shows its highlight.
        item.AddComponent<Image>().color = i == value_ ? selectedColor : Color{0, 0, 0, 0};
        DropdownItem& handler = item.AddComponent<DropdownItem>();
        handler.owner = this;
        handler.index = i;

        GameObject& label = GameObject::Create("Label", &item, TransformKind::Rect);
        RectTransform& labelRect = *label.rectTransform();
        labelRect.stretchToParent();
        labelRect.sizeDelta = {-48, 0};
        Text& text = label.AddComponent<Text>();
        text.raycastTarget = false;
        text.richText = false;
        text.setText(options[static_cast<std::size_t>(i)]);
        // Without a caption the labels keep the defaults of Text.
        if (caption) {
            text.font = caption->font;
            text.fontSize = caption->fontSize;
            text.fontStyle = caption->fontStyle;
            text.color = caption->color;
            text.alignment = caption->alignment;
        }
    }
    list_ = &list;
    // The chosen option in the middle of the list, as far as the ends allow.
    const float travel = itemHeight * static_cast<float>(count - rows);
    // With ten options, five rows and a height of 96, travel is 480. Option 6 gives 624 - 240 =
    // 384; option 0 would give -192 and is held at 0, option 9 would give 672 and is held at 480.
    const float centred = itemHeight * (static_cast<float>(value_) + 0.5f) - height / 2;
    contentRect.anchoredPosition.y = std::clamp(centred, 0.0f, travel);
}

void Dropdown::Hide() {
    // With no engine there is nothing to destroy through, and only the references are cleared. A
    // second call finds them null and does nothing more.
    Engine* engine = Engine::find();
    if (GameObject* list = list_.get(); list && engine)
        engine->Destroy(list);
    if (GameObject* blocker = blocker_.get(); blocker && engine)
        engine->Destroy(blocker);
    list_ = nullptr;
    blocker_ = nullptr;
}

void Dropdown::choose(int index) {
    // Closing first means that onValueChanged listeners find the dropdown closed, and a list they
    // reopen stays open.
    Hide();
    setValue(index);
}

float Dropdown::listScrollPosition() const {
    const GameObject* list = list_.get();
    const ScrollRect* scroll = list ? list->GetComponent<ScrollRect>() : nullptr;
    // The scroll rect counts from 1 at the top down to 0, so the value is flipped.
    return scroll ? 1 - scroll->verticalNormalizedPosition() : 0;
}

bool Dropdown::listScrolls() const {
    // The minimum of 1 matches the one row that buildList() shows at least.
    return list_ && static_cast<int>(options.size()) > std::max(1, visibleItems);
}

} // namespace tromo::platform
