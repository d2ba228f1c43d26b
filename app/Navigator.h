#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo {

class NavigatorButton;

// The bottom navigation bar of the home screen. Its items stand for the home screen's pages.
class Navigator : public platform::Component {
    TROMO_COMPONENT(Navigator)
public:
    // The value is also the index of the home screen page the item stands for.
    enum class NAV_ITEM_TYPE : int { HOME = 0, ROSTERS = 1, MARKET = 2, STADIUM = 3 };

    std::vector<platform::Ref<NavigatorButton>> buttons;
    platform::Event<NAV_ITEM_TYPE> OnItemActivated;

    void NavItemActivated(NavigatorButton& btn);
    void ActiveIndex(int index, bool shouldCallback);
    void OpenShop();
    void OpenStadiumPage();

protected:
    void Start() override;

private:
    std::vector<platform::Subscription> buttonSubscriptions_;
};

} // namespace tromo
