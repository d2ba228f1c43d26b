#pragma once

#include "data/Definitions.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

#include <functional>
#include <string>

namespace tromo::platform {
class GameObject;
class Text;
class Toggle;
} // namespace tromo::platform

namespace tromo {

// One entry of the sort popup's list: a sort type with the value it searches for.
class RosterSortItem : public platform::Component {
    TROMO_COMPONENT(RosterSortItem)
public:
    ROSTER_SORT_TYPE type = ROSTER_SORT_TYPE::All;
    std::string searchvalue;
    platform::Ref<platform::GameObject> backgroundObj;
    platform::Ref<platform::Text> text;
    platform::Color selectColor{1.0f, 0.478f, 0.102f, 1};
    platform::Color notSelectColor = platform::Color::white();

    // Told of every change of the entry's toggle.
    std::function<void(RosterSortItem&, bool)> onSelectionChanged;

    // Shows `display`, else the search value, else the type's name.
    void setType(ROSTER_SORT_TYPE t, std::string sValue, std::string display);
    void onValueChanged(bool check);
    platform::Toggle* toggle() const;

protected:
    void Awake() override;

private:
    void showSelected(bool selected);
    platform::Subscription toggleSubscription_;
};

} // namespace tromo
