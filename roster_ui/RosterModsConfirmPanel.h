#pragma once

#include "data/Mod.h"
#include "data/Tile.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo::platform {
class Text;
}

namespace tromo {

// The mods popup's second step: asks before the selected mod is assigned.
class RosterModsConfirmPanel : public platform::Component {
    TROMO_COMPONENT(RosterModsConfirmPanel)
public:
    platform::Ref<platform::Text> messageLabel;

    void init(const Mod& mod, const Tile& tile);
    void onBackClicked();
    void onConfirmClicked();
};

} // namespace tromo
