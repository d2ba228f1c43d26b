#pragma once

#include "app/Navigator.h"
#include "platform/engine/Math.h"

namespace tromo::platform {
class Toggle;
}

namespace tromo {

// One button of the home screen's navigation bar; the bar's buttons form one toggle group.
class NavigatorButton : public platform::Component {
    TROMO_COMPONENT(NavigatorButton)
public:
    platform::Ref<platform::Toggle> toggle;
    Navigator::NAV_ITEM_TYPE Type = Navigator::NAV_ITEM_TYPE::HOME;
    platform::Event<NavigatorButton&> OnActivated;
    bool shouldCallback = true;
    platform::Color activeColor = platform::Color::white();
    platform::Color normalColor{0.6f, 0.6f, 0.6f, 1};

    void SetActivated(bool shouldCallback);
    // Bound to the toggle's change notification.
    void onValueChanged();
};

} // namespace tromo
