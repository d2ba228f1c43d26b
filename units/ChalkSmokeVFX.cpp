/*
 * Spawns dust and smoke prefabs on animation events, which onAnimationEvent routes by name.
 * Spawned objects are remembered so that destroyAll can remove them later. Enabling the component
 * or playing new dust clears both dust and smoke, while AddSmoke only adds to what is there.
 */
#include "units/ChalkSmokeVFX.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Prefab.h"

#include <algorithm>

namespace tromo {

using namespace platform;

void ChalkSmokeVFX::bind(TypeBuilder<ChalkSmokeVFX>& b) {
    b.TROMO_FIELD(chalkDustPrefab)
        .TROMO_FIELD(chalkDustPosition)
        .TROMO_FIELD(smokePrefab)
        .TROMO_FIELD(smokePositions)
        .TROMO_METHOD(PlayChalkDust);
}

void ChalkSmokeVFX::OnEnable() {
    destroyAll();
}

void ChalkSmokeVFX::destroyAll() {
    if (currentVFX)
        Engine::current().Destroy(currentVFX.get());
    currentVFX.reset();
    for (auto& smoke : currentSmokes) {
        if (smoke)
            Engine::current().Destroy(smoke.get());
    }
    currentSmokes.clear();
}

void ChalkSmokeVFX::PlayChalkDust() {
    destroyAll();
    // The old effects are already gone at this point, so a missing dust prefab still clears the
    // dust and the smoke.
    if (chalkDustPrefab.is_null())
        return;
    GameObject& parent = chalkDustPosition ? chalkDustPosition->gameObject() : gameObject();
    currentVFX = Instantiate(Prefab{"chalkDustPrefab", chalkDustPrefab}, &parent);
}

void ChalkSmokeVFX::AddSmoke(int value) {
    if (smokePrefab.is_null())
        return;
    // Clamping before the cast keeps negative numbers from wrapping to a huge index: 0 and 1 both
    // give index 0, and 3 gives 2.
    const std::size_t index = static_cast<std::size_t>(std::max(value, 1) - 1);
    // NOTE: a listed position that is gone counts as missing too, rather than a crash.
    Transform* at = index < smokePositions.size() ? smokePositions[index].get() : nullptr;
    GameObject& parent = at ? at->gameObject() : gameObject();
    if (GameObject* smoke = Instantiate(Prefab{"smokePrefab", smokePrefab}, &parent))
        currentSmokes.emplace_back(smoke);
}

bool ChalkSmokeVFX::onAnimationEvent(const AnimationEvent& event) {
    if (event.function == "PlayChalkDust") {
        PlayChalkDust();
        return true;
    }
    if (event.function == "AddSmoke") {
        AddSmoke(event.intParameter);
        return true;
    }
    return false;
}

} // namespace tromo
