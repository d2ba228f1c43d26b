#pragma once

#include "app/Navigator.h"
#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo {

// The content block of one home page, and the base of the page controllers that need more.
class HomeContentContainer : public platform::Component {
    TROMO_COMPONENT(HomeContentContainer)
public:
    // The navigation item whose page this block belongs to.
    Navigator::NAV_ITEM_TYPE navType = Navigator::NAV_ITEM_TYPE::HOME;

    // Shows the block for its own item and hides it for any other.
    void UpdateDisplay(Navigator::NAV_ITEM_TYPE type);
    void OnARViewBtnClick();
    // Unlike the home screen's own button, this one acts even while a popup is open.
    void onTromoAnywhereClicked();
    void OnShopClick();

protected:
    template <class T> static void bindBase(platform::TypeBuilder<T>& b) {
        b.field("navType", &HomeContentContainer::navType);
        b.method("OnARViewBtnClick", &HomeContentContainer::OnARViewBtnClick);
        b.method("onTromoAnywhereClicked", &HomeContentContainer::onTromoAnywhereClicked);
        b.method("OnShopClick", &HomeContentContainer::OnShopClick);
    }
};

} // namespace tromo
