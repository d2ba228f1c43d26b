#pragma once

#include "data/Definitions.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo::platform {
class Text;
class Toggle;
} // namespace tromo::platform

namespace tromo {

// One filter toggle of the mods list; switched on, it tells the list its filter type.
class RosterModsFilterButton : public platform::Component {
    TROMO_COMPONENT(RosterModsFilterButton)
public:
    platform::Ref<platform::Text> text;
    platform::Color selectColor{1.0f, 0.478f, 0.102f, 1};
    platform::Color notSelectColor = platform::Color::white();
    FILTER_TYPE filterType = FILTER_TYPE::ALL;
    platform::Ref<platform::Toggle> toogle;

    void onValueChanged(bool check);

protected:
    void Start() override;

private:
    platform::Subscription toggleSubscription_;
};

} // namespace tromo
