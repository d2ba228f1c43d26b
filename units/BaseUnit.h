#pragma once

#include "data/Definitions.h"
#include "data/PlayerConfig.h"
#include "platform/engine/AssetReference.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/render/Animator.h"
#include "platform/render/AudioSource.h"
#include "platform/render/Material.h"
#include "units/ContactType.h"
#include "units/UnitTarget.h"

#include <optional>
#include <string_view>
#include <vector>

namespace tromo {

// Makes a player figure live: random idle animations fitting the tile's level, the appearance effect,
// the player's hand, size and uniforms, the golden look, and versus moves in a versus contact. It sits on
// the root of every figure template; the animated model with its animator is a child.
class BaseUnit : public platform::Component {
    TROMO_COMPONENT(BaseUnit)
public:
    platform::Ref<platform::Animator> animator;
    float idleTriggerInterval = 0;
    bool IsContactAnim = false;
    CONTACT_TYPE currentContactType = CONTACT_TYPE::NONE;
    int previousAnimNumber = 1;
    int currentRandom = 0;
    // A copy: the configuration tables may be replaced while the figure lives.
    std::optional<PlayerConfig> playerConfig;
    platform::Ref<UnitTarget> imageTargetItem;
    platform::Ref<platform::Transform> Root_M;
    LEVEL level = LEVEL::BASIC;
    int animCount = 5;
    std::vector<platform::MaterialPtr> materials;
    int currentMaterialIndex = 0;
    platform::Ref<platform::GameObject> characterModel;
    platform::AssetReference videoClip;
    bool isGold = false;
    std::vector<platform::MaterialPtr> previousMaterials;
    platform::RoutineHandle appearCoroutine;
    bool disableAppearVFX = false;
    platform::Ref<platform::GameObject> appearVFXObject;
    platform::Ref<platform::AudioSource> legendarySFX;
    bool playingAppearFX = false;

    ~BaseUnit() override = default;

    virtual void Init(const PlayerConfig& pConfig, LEVEL level);
    // Called once a second while the figure's tile is tracked.
    virtual void updateEvent() {}

    void playIdle();
    void triggerAnimation(std::string_view trigger);
    void playIdleAnims();
    void playVersusAnimation();
    void updateHeight(const PlayerConfig* pConfig);
    void updateHeight();
    void normalizeHeight();
    void updateHandAnim();
    void changeUniform();
    void ToggleGoldMaterial();
    void startPlayAppearFX();
    void SpawnLegendaryFX();
    void stopAppearFX();
    bool hasAppearVFX() const;
    // Whether the figure's target has an AR event running (its currentEvent).
    bool hasCurrentEvent() const;
    bool isSpecialBasic() const;

    // The golden look's colour.
    static constexpr platform::Color kGold{1.0f, 0.78f, 0.35f, 1.0f};
    static constexpr float kAppearSeconds = 0.6f;

    // The fields and methods every kind of figure takes from its template.
    template <class T> static void bindBase(platform::TypeBuilder<T>& b) {
        b.field("animator", &BaseUnit::animator)
            .field("idleTriggerInterval", &BaseUnit::idleTriggerInterval)
            .field("Root_M", &BaseUnit::Root_M)
            .field("materials", &BaseUnit::materials)
            .field("characterModel", &BaseUnit::characterModel)
            .field("videoClip", &BaseUnit::videoClip)
            .field("disableAppearVFX", &BaseUnit::disableAppearVFX)
            .method("changeUniform", &BaseUnit::changeUniform)
            .method("ToggleGoldMaterial", &BaseUnit::ToggleGoldMaterial)
            .method("playIdle", &BaseUnit::playIdle);
    }

protected:
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    platform::Routine appear();
    void stopAppearSound();
    bool initialised_ = false;
};

} // namespace tromo
