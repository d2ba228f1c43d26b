/*
 * Switches a home page's content block on or off by navigation item, and passes its button presses
 * on to static functions of HomeManager and Utils, so it needs no reference to the home
 * controller.
 */
#include "home/HomeContentContainer.h"

#include "app/Utils.h"
#include "home/HomeManager.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"

namespace tromo {

using namespace platform;

void HomeContentContainer::bind(TypeBuilder<HomeContentContainer>& b) {
    bindBase(b);
}

void HomeContentContainer::UpdateDisplay(Navigator::NAV_ITEM_TYPE type) {
    gameObject().SetActive(type == navType);
}

void HomeContentContainer::OnARViewBtnClick() {
    HomeManager::openARView();
}

void HomeContentContainer::onTromoAnywhereClicked() {
    HomeManager::openTromoAnywhere();
}

void HomeContentContainer::OnShopClick() {
    Utils::OpenShop();
}

} // namespace tromo
