#pragma once

#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/ui/Toggle.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tromo::platform {
class ScrollRect;
class ToggleGroup;
} // namespace tromo::platform

// The pieces the app's chooser popups share: rows made from a row template under a toggle group that
// makes them exclusive, stacked top to bottom in a scroll view's content, filtered by a search text, and
// scrolled to.
namespace tromo::ToggleRows {

// A new row from the template under the group's object, active, off and in the group; its object is
// named `name`. Null when the template builds nothing or its object has no toggle.
platform::Toggle* addRow(const nlohmann::json& rowTemplate, platform::ToggleGroup& group, std::string name);

// Lays the active children of `content` out from the top down in sibling order, each as tall as its own
// rectangle, and makes the content as tall as they are together.
void stack(platform::GameObject& content);

// The objects of the toggles that are still alive, in order.
std::vector<platform::GameObject*> objectsOf(const std::vector<platform::Ref<platform::Toggle>>& toggles);

// Calls `onToggled(row, on)` whenever the toggle of a live row changes (a row is a toggle itself, or has
// one through `toggle()`); the listening lasts as long as the subscriptions added to `listeners`. Attach it
// after switching a preselected row on, so that the preselection is not taken for the user's choice.
template <class Row, class OnToggled>
void listen(const std::vector<platform::Ref<Row>>& rows, std::vector<platform::Subscription>& listeners,
            OnToggled onToggled) {
    for (const platform::Ref<Row>& ref : rows) {
        Row* row = ref.get();
        platform::Toggle* toggle = nullptr;
        if constexpr (std::is_same_v<Row, platform::Toggle>)
            toggle = row;
        else
            toggle = row ? row->toggle() : nullptr;
        if (toggle)
            listeners.push_back(toggle->onValueChanged.subscribe([row, onToggled](bool on) { onToggled(*row, on); }));
    }
}

// Moves every object to the end of its parent's children in the order given.
void orderAs(const std::vector<platform::GameObject*>& objects);

// Shows exactly the rows whose object name matches the search text (loosely, as every name search of the
// app), all of them for an empty text, then stacks them again.
void filter(const std::vector<platform::GameObject*>& rows, std::string_view search,
            platform::GameObject& content);

} // namespace tromo::ToggleRows
