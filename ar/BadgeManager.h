#pragma once

#include "data/Definitions.h"
#include "data/Tile.h"
#include "platform/engine/AssetReference.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace tromo {

class ARTargetTiersPopup;
class BaseUnit;
class ImageTargetItem;

// One per image target: which of the user's tiles belong to the printed design, the level question when
// one design stands for several levels, and the badges and buttons on a ring around the figure. The ring
// is built once; badges are made on first need and afterwards only shown or hidden.
class BadgeManager : public platform::Component {
    TROMO_COMPONENT(BadgeManager)
public:
    platform::Ref<ImageTargetItem> imageTargetItem;
    float badgeDistance = 1.2f;
    float badgeDistanceOffset = 0.15f;
    // Kept with the target's content; the ring's spacing comes from the two distances above.
    float badgeSpace = 0.5f;
    platform::Ref<platform::GameObject> changeUniformButtonObject;
    platform::Ref<platform::GameObject> TTNButtonObject;
    platform::Ref<platform::GameObject> firstMintBadge;
    platform::Ref<platform::GameObject> MVPModObject;
    platform::Ref<platform::GameObject> changeGoldButtonObject;
    platform::Ref<platform::GameObject> autographObject;
    bool alwayShowAutograph = false;
    std::vector<platform::Ref<platform::GameObject>> badgeObjects;
    bool didInit = false;
    LEVEL originalLevel = LEVEL::BASIC;
    std::vector<LEVEL> alternativeLevels;
    std::vector<LEVEL> _levels;
    std::vector<Tile> _allTileInfos;
    bool _checkLevel = false;
    LEVEL selectedLevel = LEVEL::BASIC;
    platform::Ref<ARTargetTiersPopup> tiersPopupInstance;
    platform::Ref<BaseUnit> baseUnit;
    std::optional<Tile> currentTileInfo;
    bool isFindTheGold = false;

    static constexpr const char* BADGE_POSITION_NAME = "badge position {0}";

    void init(ImageTargetItem& item);
    const std::vector<LEVEL>& levels() const { return _levels; }
    // Every tile of the design while no level has been chosen; after a choice, those of that level.
    std::vector<const Tile*> tileInfos() const;

    // Answers with the level to show: at once with `originalLevel`, or after the level popup when the
    // design stands for other levels and none was chosen since the last reset.
    void checkLevel(LEVEL originalLevel, std::function<void(LEVEL)> Completed);
    void resetLevelChecking();

    platform::Transform* getBadgeTrans(BADGE::BAGE_TYPE badge) const;
    static int postIndex(BADGE::BAGE_TYPE badge) { return BADGE::slotPosition(badge); }

    // Dresses the figure for the tile (none: only the buttons that do not depend on a tile).
    void updateWithTileInfo(const Tile* tile, BaseUnit* bUnit);

    void onChangeGoldBtnClicked();
    void onChangeUniformBtnClicked();
    void onChangeBarcodeClicked();

private:
    void buildRing();
    // Hooks a badge button's click forwarder up to `callback`.
    static void onButtonClicked(platform::GameObject& button, std::function<void()> callback);
    static void onTTNButton(platform::GameObject& button, int count, std::function<void()> callback);
    // The badge in `slot`, made from the template in the badge's ring slot when `shown` asks for it and
    // there is none yet; shown or hidden as asked. None when there is neither.
    platform::GameObject* showBadge(platform::Ref<platform::GameObject>& slot, BADGE::BAGE_TYPE badge,
                                    const platform::AssetReference& templateRef, bool shown);

    platform::Subscription tileSelected_;
    // The level popup has been asked for and not yet made: a second question meanwhile waits for it.
    bool levelPopupRequested_ = false;
};

} // namespace tromo
