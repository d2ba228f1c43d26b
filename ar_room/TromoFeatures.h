#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo {

// The room's side buttons: the maker's shop, and a tip button that has nothing to show yet.
class TromoFeatures : public platform::Component {
    TROMO_COMPONENT(TromoFeatures)
public:
    void ShopClicked();
    void TipClicked();
};

} // namespace tromo
