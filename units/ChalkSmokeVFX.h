#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/render/Animator.h"

#include <nlohmann/json.hpp>
#include <vector>

namespace tromo {

// Chalk dust and smoke puffs that the figures' animations call for (events "PlayChalkDust" and
// "AddSmoke" with the smoke position's number).
class ChalkSmokeVFX : public platform::Component, public platform::AnimationEventReceiver {
    TROMO_COMPONENT(ChalkSmokeVFX)
public:
    nlohmann::json chalkDustPrefab;
    platform::Ref<platform::Transform> chalkDustPosition;
    platform::Ref<platform::GameObject> currentVFX;
    nlohmann::json smokePrefab;
    std::vector<platform::Ref<platform::Transform>> smokePositions;
    std::vector<platform::Ref<platform::GameObject>> currentSmokes;

    void PlayChalkDust();
    // Smoke at position `value` (1 is the first; below 1 counts as 1; past the last, at the effect itself).
    void AddSmoke(int value);
    bool onAnimationEvent(const platform::AnimationEvent& event) override;

protected:
    void OnEnable() override;

private:
    void destroyAll();
};

} // namespace tromo
