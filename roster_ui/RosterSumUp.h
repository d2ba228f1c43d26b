#pragma once

#include "data/Definitions.h"
#include "data/Roster.h"
#include "platform/content/Assets.h"
#include "platform/content/ContentCatalogue.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"

#include <map>
#include <string>
#include <string_view>

namespace tromo::platform {
class GameObject;
class Text;
} // namespace tromo::platform

namespace tromo {

class RosterSumUpLevel;
class ToastMsg;

// The roster summary: "<name> Roster: n Tesselons", the public id, and a row per level with its count.
class RosterSumUp : public platform::Component {
    TROMO_COMPONENT(RosterSumUp)
public:
    platform::Ref<platform::Text> title;
    // Content key of the row template.
    std::string levelPrefab = "RosterSumUpLevel";
    platform::Ref<platform::GameObject> levelContainer;
    std::map<LEVEL, platform::Ref<RosterSumUpLevel>> levels;
    platform::Ref<ToastMsg> tromoIdToastMsg;
    platform::Ref<platform::Text> userId;

    void onTromoIdClicked();
    void LineUp(int idx);

    // The title for a user name and a tile count.
    static std::string titleText(std::string_view userName, int tileCount);
    // The summary's name of a level.
    static std::string_view levelText(LEVEL level);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    platform::Routine showWhenLoaded();
    void show(const Roster& roster);
    void showTitle();

    platform::AssetHandle<platform::PrefabAsset> rowLoad_;
    platform::Subscription rosterSubscription_, nameSubscription_;
};

} // namespace tromo
