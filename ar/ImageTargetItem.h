#pragma once

#include "data/Definitions.h"
#include "data/Duo.h"
#include "data/DuoAlleyOop.h"
#include "data/PlayerConfig.h"
#include "data/Tile.h"
#include "data/Trio.h"
#include "home/EventInfo.h"
#include "platform/engine/AssetReference.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"
#include "units/ContactType.h"
#include "units/PlayerLoadManager.h"
#include "units/UnitTarget.h"
#include "versus/VersusInfo.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tromo {

class ARVideoButtons;
class BadgeManager;
class BaseTrio;
class BaseUnit;

// One printed tile design as an image target of the AR view. While the camera sees the tile the item
// stands the player's figure on it, hangs the badges around it and keeps it up to date with AR events;
// once per frame it looks for tracked neighbours to play a duo, an alley-oop, a versus or a trio with.
// The tracker bridge tells it when its tile is found and lost (OnTrackingFound/OnTrackingLost) and moves
// its transform to the tile's pose; the item's object name is the dataset's target name.
class ImageTargetItem : public UnitTarget {
    TROMO_COMPONENT(ImageTargetItem)
public:
    static constexpr float DUO_ROTATE_DURATION = 1.0f;
    static constexpr float CHECK_EVENT_INTERVAL = 1.0f;
    // The content key of the combined trio figure.
    static constexpr const char* TRIO_STAGE_NAME = "TrioFigure";

    // Authored with the AR content, one set per printed design.
    std::string playerName;
    LEVEL level = LEVEL::BASIC;
    std::vector<LEVEL> otherLevels;
    std::string series;
    std::vector<std::string> SKUList;
    bool isDLC = false;
    platform::Ref<ImageTargetItem> duplicateTarget;
    platform::Ref<platform::GameObject> rootObject;
    platform::Ref<BadgeManager> badgeManager;
    platform::AssetReference videoRef;
    bool muteVideo = false;

    // From the configuration (copies: the tables may be replaced while the item lives).
    std::optional<PlayerConfig> playerConfig;
    std::optional<std::vector<Duo>> duos;
    std::optional<std::vector<Trio>> trios;
    std::optional<std::vector<VersusInfo>> versusInfos;
    std::optional<std::vector<DuoAlleyOop>> duoAlleyOops;

    // Run-time state.
    LEVEL selectedLevel = LEVEL::BASIC;
    platform::Ref<BaseUnit> baseUnit;
    platform::Ref<platform::GameObject> comingSoon;
    platform::Ref<platform::GameObject> levelTextObject;
    platform::Ref<platform::GameObject> rotatingGoldDustObject;
    platform::Ref<ARVideoButtons> videoButtons;
    platform::Ref<platform::GameObject> petObject;
    std::shared_ptr<EventInfo> currentEvent;
    PlayerLoadManager::HandlePtr loadPlayerHandle;
    bool didObjectsInitialized = false;
    bool _trackingFound = false;
    bool isFirstInit = false;
    float checkEventIntervalF = 0;
    platform::RoutineHandle trackingCoroutine;
    platform::RoutineHandle initObjectsCoroutine;
    platform::RoutineHandle resetLevelCheckingCoroutine;
    platform::RoutineHandle contactAnimCoroutine;

    // Contact state.
    std::vector<platform::Ref<ImageTargetItem>> currentContactTargets;
    CONTACT_TYPE _currentContactType = CONTACT_TYPE::NONE;
    std::optional<Duo> currentDuo;
    std::optional<DuoAlleyOop> currentDuoAlleyOop;
    std::optional<Trio> currentTrio;
    std::optional<VersusInfo> currentVersusInfo;
    bool isStartingContactAnim = false;
    bool _isContactAnimTriggered = false;
    platform::Ref<platform::GameObject> contactAnimStage;
    platform::Ref<BaseTrio> currentBaseTrio;
    PlayerLoadManager::HandlePtr loadTrioHandle;

    bool IsDLC() const { return isDLC; }
    bool isDuplicated() const { return static_cast<bool>(duplicateTarget); }
    // The dataset's target name this item stands for.
    const std::string& targetName() const;

    bool trackingFound() const { return _trackingFound; }
    void trackingFound(bool found);
    CONTACT_TYPE currentContactType() const { return _currentContactType; }
    void currentContactType(CONTACT_TYPE type);
    ImageTargetItem* firstContactTarget() const;

    void firstInit();
    void OnTrackingFound() { trackingFound(true); }
    void OnTrackingLost() { trackingFound(false); }
    void UpdateContactTargets();
    void initWithTileInfo(std::optional<Tile> tile);
    void checkEvent();
    void updateInterval() { checkEvent(); }
    void updateLevelTextObject(LEVEL lv);

    bool isContactReady() const;
    bool canContact(CONTACT_TYPE type) const;

    // UnitTarget
    std::string currentVersusTrigger() const override;
    bool hasCurrentEvent() const override { return currentEvent != nullptr; }
    const Tile* currentTile() const override;
    std::string seriesText() const override { return series; }
    std::vector<std::string> skuList() const override { return SKUList; }
    void HideLevelText(bool hide) override;
    void ShowGoldVFX(bool show) override;
    void stopContactAnim() override;

protected:
    void Update() override;
    void OnDestroy() override;

private:
    static platform::Routine trackingChanged(platform::Ref<ImageTargetItem> self, bool found);
    static platform::Routine initObjects(platform::Ref<ImageTargetItem> self, std::optional<Tile> tile);
    static platform::Routine resetLevelCheckingLater(platform::Ref<ImageTargetItem> self);
    static platform::Routine contactAnim(platform::Ref<ImageTargetItem> self);
    static platform::Routine alleyOopPlacement(platform::Ref<ImageTargetItem> self);
    static platform::Routine trioStart(platform::Ref<ImageTargetItem> self);

    void onLevelChosen(LEVEL lv);
    void deinitObjects();
    void restingPose(BaseUnit& unit);
    void showComingSoon();
    void placePet();
    void addVideoButtons(BaseUnit& unit);
    void removeVideoButtons();
    bool videoButtonsShowing() const;
    void startContactAnimCoroutine();
    void createContactAnimStage();
    void checkContactAnimTrigger();
    void stopReaction();
    void clearContacts();
    void join(ImageTargetItem& other);
    // The animator bool on this item's figure, and its opposite on every partner's figure.
    void setContactBool(std::string_view name, bool value);
    bool tryFormPair(ImageTargetItem& other);
    bool tryJoinTrio(ImageTargetItem& member);
    // This item's alley-oop entry (as the dunker) whose passer is `passer`'s player; none without one.
    const DuoAlleyOop* alleyOopWith(const ImageTargetItem& passer) const;
    bool sameConfig(const ImageTargetItem& other) const;
    platform::Component* routineHost();
    ImageTargetItem* singleDisplayItem() const;
};

} // namespace tromo
