/*
 * Builds, lays out, orders and filters the rows of a chooser list. Positions follow from sibling
 * order and active state, so stack has to run again after either changes: filter does that itself,
 * while orderAs leaves it to the caller.
 */
#include "versus/ToggleRows.h"

#include "data/NameMatching.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"

#include <algorithm>

namespace tromo::ToggleRows {

using namespace platform;

Toggle* addRow(const nlohmann::json& rowTemplate, ToggleGroup& group, std::string name) {
    GameObject* row = Instantiate(Prefab{"row", rowTemplate}, &group.gameObject());
    if (!row)
        return nullptr;
    row->setName(std::move(name));
    row->SetActive(true);
    Toggle* toggle = row->GetComponent<Toggle>();
    if (!toggle)
        return nullptr;
    // Switched off silently and before joining the group, so a template saved as on cannot disturb
    // the group's current choice.
    toggle->SetIsOnWithoutNotify(false);
    toggle->group = &group;
    return toggle;
}

void stack(GameObject& content) {
    float top = 0;
    for (const auto& child : content.children()) {
        RectTransform* rect = child->rectTransform();
        if (!rect || !child->activeSelf())
            continue;
        rect->anchorMin = {0, 1};
        rect->anchorMax = {1, 1};
        rect->pivot = {0.5f, 1};
        rect->anchoredPosition = {0, -top};
        // Heights of 40, 60 and 40 place the rows at 0, -40 and -100 and give the content a height
        // of 140.
        top += rect->sizeDelta.y;
    }
    if (RectTransform* own = content.rectTransform()) {
        own->anchorMin.y = own->anchorMax.y = 1;
        own->pivot.y = 1;
        own->sizeDelta.y = top;
    }
}

std::vector<GameObject*> objectsOf(const std::vector<Ref<Toggle>>& toggles) {
    std::vector<GameObject*> objects;
    for (const Ref<Toggle>& toggle : toggles)
        if (Toggle* t = toggle.get())
            objects.push_back(&t->gameObject());
    return objects;
}

// Each object goes last in turn, so A then B end up in that order behind any siblings not listed.
void orderAs(const std::vector<GameObject*>& objects) {
    for (GameObject* object : objects)
        if (object)
            object->SetAsLastSibling();
}

void filter(const std::vector<GameObject*>& rows, std::string_view search, GameObject& content) {
    for (GameObject* row : rows)
        if (row)
            row->SetActive(search.empty() || Utils::searchString(search, row->name()));
    stack(content);
}

} // namespace tromo::ToggleRows
