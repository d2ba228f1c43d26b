/*
 * Loads the figures of a trio one after another and shows them together once the last is in place.
 * Init and currentTrio both end in startSetUp, which stops a set-up still running and starts a new
 * one. The routine is hosted by PlayerLoadManager instead of the trio, so it has to check its
 * reference to the trio after every wait. Load handles gathered on the way are held until
 * OnDestroy releases them.
 */
#include "units/BaseTrio.h"

#include "app/Utils.h"
#include "data/ConfigManager.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Services.h"
#include "units/PlayerLoadManager.h"

#include <algorithm>

namespace tromo {

using namespace platform;

void BaseTrio::bind(TypeBuilder<BaseTrio>& b) {
    bindBase(b);
    b.TROMO_FIELD(positions).TROMO_FIELD(animationControllers);
}

void BaseTrio::Init(const PlayerConfig& pConfig, LEVEL lvl) {
    BaseUnit::Init(pConfig, lvl);
    startSetUp(pConfig.players);
}

void BaseTrio::currentTrio(Trio trio) {
    _currentTrio = std::move(trio);
    startSetUp(_currentTrio->players);
}

// A target already in the list is not added twice; OnDestroy goes through this list to stop the
// contact animations.
void BaseTrio::addTarget(UnitTarget& target) {
    if (std::find(imageTargets.begin(), imageTargets.end(), &target) == imageTargets.end())
        imageTargets.emplace_back(&target);
}

void BaseTrio::startSetUp(std::vector<std::string> names) {
    PlayerLoadManager& host = PlayerLoadManager::shared();
    if (initCoroutine)
        host.StopRoutine(initCoroutine);
    initCoroutine = host.StartRoutine(setUp(this, std::move(names)));
}

// Both parameters are taken by value because the routine runs on after startSetUp has returned.
Routine BaseTrio::setUp(Ref<BaseTrio> self, std::vector<std::string> names) {
    if (names.empty()) {
        co_await nextFrame();
        co_return;
    }
    if (!self)
        co_return;
    self->gameObject().setName("TRIO: " + Utils::JoinString(" + ", names));
    // The shorter list sets the end: three names with two stands place two figures.
    for (std::size_t i = 0; i < names.size() && i < self->positions.size(); ++i) {
        const PlayerConfig* config = ConfigManager::getPlayerConfigByName(names[i]);
        ContentCatalogue* content = services().content;
        // NOTE: a name without a configuration leaves its stand empty instead of ending the set-up.
        if (!config || !content) {
            Log::error("trio figure: no figure for " + names[i]);
            continue;
        }
        auto load = content->load<PrefabAsset>(config->NAME);
        // Kept before the wait, so that OnDestroy can also release a load that is still under way.
        self->loadPlayerHandlers.push_back(load);
        auto loaded = co_await load.operation();
        if (!self)
            co_return;
        Transform* stand = self->positions[i].get();
        if (loaded.ok() && stand) {
            GameObject* figure = Instantiate(loaded.value()->prefab, &stand->gameObject());
            if (figure) {
                // Hidden until the last loop of the routine, so that no player shows up ahead of
                // the others.
                figure->SetActive(false);
                if (auto* animator = figure->GetComponentInChildren<Animator>(true);
                    animator && i < self->animationControllers.size())
                    animator->loadController(self->animationControllers[i].key);
                // BaseUnitBehaviour starts idle moves only for an enabled unit, so this leaves the
                // animator to the stand's controller.
                if (auto* unit = figure->GetComponent<BaseUnit>())
                    unit->setEnabled(false);
                self->playerObjects.emplace_back(figure);
            }
        } else if (!loaded.ok()) {
            Log::error("trio figure: cannot load " + config->NAME + ": " + loaded.error().describe());
        }
        co_await nextFrame();
        if (!self)
            co_return;
    }
    co_await nextFrame();
    if (!self)
        co_return;
    for (auto& figure : self->playerObjects) {
        if (figure)
            figure->SetActive(true);
    }
    co_await nextFrame();
}

void BaseTrio::OnDestroy() {
    BaseUnit::OnDestroy();
    if (PlayerLoadManager* host = PlayerLoadManager::instance.get(); host && initCoroutine)
        host->StopRoutine(initCoroutine);
    for (auto& load : loadPlayerHandlers)
        load.release();
    loadPlayerHandlers.clear();
    for (auto& target : imageTargets) {
        if (target)
            target->stopContactAnim();
    }
}

} // namespace tromo
