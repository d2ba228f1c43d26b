#pragma once

#include "platform/content/Assets.h"
#include "platform/content/ContentCatalogue.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"

#include <string>
#include <vector>

namespace tromo::platform {
class GameObject;
}

namespace tromo {

class RosterItem;

// A row of buttons, one per level at which the user owns the player of an item.
class RosterLevels : public platform::Component {
    TROMO_COMPONENT(RosterLevels)
public:
    // Content key of the level button template.
    std::string prefab = "RosterLevelButton";
    std::vector<platform::Ref<platform::GameObject>> levelObjects;

    void init(RosterItem& item);

protected:
    void OnDestroy() override;

private:
    platform::Routine build(std::string player);
    platform::AssetHandle<platform::PrefabAsset> buttonLoad_;
};

} // namespace tromo
