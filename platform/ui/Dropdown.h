#pragma once

#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

#include <string>
#include <vector>

namespace tromo::platform {

// A choice of one option from a list. Closed, it is a field whose caption shows the chosen option;
// pressed, it opens the list of all options under itself (above, when there is no room below), in front
// of everything, scrolled to the chosen one. The list scrolls by dragging and by the wheel; pressing an
// option chooses it and closes the list, pressing anywhere else only closes it. No keyboard.
//
// The open list is made of ordinary UI objects, so that it is drawn and pressed like any other: under
// the field, "Dropdown List" (its own canvas, a background image, a scroll rect) holds "Content" with
// one "Item <i>" per option, each with a "Label" in the caption's font, size and colour; under the root
// canvas, a transparent "Blocker" just behind the list takes the presses that close it.
class Dropdown : public Selectable, public IPointerClickHandler {
    TROMO_COMPONENT(Dropdown)
public:
    Ref<Text> captionText;
    std::vector<std::string> options;
    // The index of the new choice, after it changed.
    Event<int> onValueChanged;

    // The open list's look: the height of one option, how many show before it scrolls, its background
    // (a colour, and a sprite key or none) and the highlight behind the chosen option.
    float itemHeight = 96;
    int visibleItems = 5;
    Color listColor{0.106f, 0.165f, 0.247f, 1};
    std::string listSprite;
    Color selectedColor{1, 0.478f, 0.102f, 0.35f};
    // When the list scrolls, its options leave this much room at the right for the scroll thumb.
    static constexpr float kScrollGutter = 32;

    // The chosen option's index: 0 with no options, else always one of them.
    int value() const { return value_; }
    // Clamped to the options; notifies when the value changes.
    void setValue(int index);
    void SetValueWithoutNotify(int index);
    void AddOptions(const std::vector<std::string>& more);
    void ClearOptions();
    // Shows the chosen option in the caption; call it after changing `options` directly.
    void RefreshShownValue();

    // Opens the list; nothing when it is open, when the field cannot be pressed or has no options.
    void Show();
    void Hide();
    bool IsExpanded() const { return static_cast<bool>(list_); }
    // The open list's object, or null when closed.
    GameObject* list() const { return list_.get(); }
    // How far the open list's content has been scrolled from its top (0) to its end (1), and whether
    // it holds more than it shows.
    float listScrollPosition() const;
    bool listScrolls() const;

    void OnPointerClick(PointerEventData& eventData) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class DropdownItem;
    friend class DropdownBlocker;
    void set(int index, Notify notify);
    void choose(int index);
    GameObject* rootCanvasObject() const;
    void buildList(GameObject& canvasRoot);

    int value_ = 0;
    Ref<GameObject> list_;
    Ref<GameObject> blocker_;
};

} // namespace tromo::platform
