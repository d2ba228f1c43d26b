#pragma once

#include "data/MasterTile.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

#include <vector>

namespace tromo::platform {
class GameObject;
class Text;
} // namespace tromo::platform

namespace tromo {

// One special feature of a design in the tile details, with as many lock marks as its place in the list.
class RosterTromoItem : public platform::Component {
    TROMO_COMPONENT(RosterTromoItem)
public:
    platform::Ref<platform::Text> titleTxt;
    platform::Ref<platform::Text> descTxt;
    platform::Ref<platform::Text> baseTxt;
    std::vector<platform::Ref<platform::GameObject>> lockObjects;

    void SetTromo(const MasterTileTromo& tromo);
    // Shows the first `idx` lock marks; the others are left as they are.
    void SetIndex(int idx);
};

} // namespace tromo
