/*
 * Places the players of a box on a circle around its centre and shows them together with the logo
 * when all loads are through. Init starts the placing on PlayerLoadManager, so that routine checks
 * its reference to the box after each load. Separately, updateEvent adds an extra object while the
 * target has an event, removes it afterwards and moves the logo to suit.
 */
#include "units/BoxUnit.h"

#include "app/Utils.h"
#include "data/ConfigManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Services.h"
#include "units/PlayerLoadManager.h"

#include <cmath>
#include <numbers>

namespace tromo {

using namespace platform;

void BoxUnit::bind(TypeBuilder<BoxUnit>& b) {
    bindBase(b);
    b.TROMO_FIELD(logoObject).TROMO_FIELD(eventObject).TROMO_FIELD(eventPrefabRef);
}

void BoxUnit::Awake() {
    if (logoObject)
        logoObject->SetActive(false);
}

void BoxUnit::Init(const PlayerConfig& pConfig, LEVEL lvl) {
    BaseUnit::Init(pConfig, lvl);
    PlayerLoadManager& loads = PlayerLoadManager::shared();
    if (initCoroutine)
        loads.StopRoutine(initCoroutine);
    initCoroutine = loads.StartRoutine(placePlayers(this));
}

Routine BoxUnit::placePlayers(Ref<BoxUnit> self) {
    if (!self || !self->playerConfig)
        co_return;
    // The series is read from the target, so imageTargetItem has to be set before Init; without it
    // the series is 0.
    const int series =
        self->imageTargetItem ? Utils::convertIntFromString(self->imageTargetItem->seriesText()) : 0;
    const std::vector<std::string> names = self->playerConfig->getPlayers(series);
    // The step counts every name, but only figures that load take a place. With four names it is
    // 90 degrees, and if one fails the gap is left at the end of the circle.
    const float step =
        names.empty() ? 0.0f : 2.0f * std::numbers::pi_v<float> / static_cast<float>(names.size());
    int placed = 0;
    self->playerObjects.clear();
    for (const std::string& name : names) {
        const PlayerConfig* found = ConfigManager::getPlayerConfigByName(name);
        if (!found)
            continue;
        // Copied because the configuration tables may be replaced during the wait below.
        const PlayerConfig config = *found;
        auto handle = PlayerLoadManager::shared().getLoadPlayerHandle(config.NAME, self.get());
        self->loadPlayerHandles.push_back(handle);
        auto loaded = co_await handle->loadHandle.operation();
        if (!self)
            co_return;
        if (!loaded.ok()) {
            Log::error("box figure: cannot load " + config.NAME + ": " + loaded.error().describe());
            continue;
        }
        GameObject* figure = Instantiate(loaded.value()->prefab, &self->gameObject());
        if (!figure)
            continue;
        figure->SetActive(false);
        // The first figure stands at -90 degrees, which is x 0 and z -kRadius, with no turn. The
        // second of four stands at 0 degrees, x kRadius and z 0, turned by -90, so each has the
        // same side to the centre.
        const float angle = step * static_cast<float>(placed) - std::numbers::pi_v<float> / 2;
        figure->transform().localPosition = {kRadius * std::cos(angle), 0, kRadius * std::sin(angle)};
        figure->transform().localRotation =
            Quaternion::Euler(0, -(angle + std::numbers::pi_v<float> / 2) * kRad2Deg, 0);
        ++placed;
        // The figure is still inactive, so Init starts no appearance routine; OnEnable does when
        // the figure is switched on below.
        if (auto* unit = figure->GetComponent<BaseUnit>())
            unit->Init(config, LEVEL::BASIC);
        self->playerObjects.emplace_back(figure);
    }
    if (self->logoObject)
        self->logoObject->SetActive(true);
    for (auto& figure : self->playerObjects) {
        if (figure)
            figure->SetActive(true);
    }
    co_await nextFrame();
}

void BoxUnit::updateEvent() {
    if (hasCurrentEvent()) {
        // The routine handle bars a second start while the prefab loads, and eventObject does so
        // afterwards.
        if (!eventObject && !initEventCoroutine)
            initEventCoroutine = StartRoutine(showEvent(this));
        return;
    }
    // An object that arrives after its event has ended is removed here on the next call.
    if (eventObject)
        Engine::current().Destroy(eventObject.get());
    setLogoHeight(kLogoHeight);
}

Routine BoxUnit::showEvent(Ref<BoxUnit> self) {
    ContentCatalogue* content = services().content;
    if (self->eventPrefabRef.isSet() && content) {
        self->eventLoad_.release();
        self->eventLoad_ = content->load<PrefabAsset>(self->eventPrefabRef.key);
        auto loaded = co_await self->eventLoad_.operation();
        if (!self)
            co_return;
        if (loaded.ok())
            self->eventObject = Instantiate(loaded.value()->prefab, &self->gameObject());
        else
            Log::error("box figure: cannot load " + self->eventPrefabRef.key + ": " +
                       loaded.error().describe());
    }
    // The logo moves even if no event object could be loaded.
    self->setLogoHeight(kLogoHeightWithEvent);
    self->initEventCoroutine = {};
}

void BoxUnit::setLogoHeight(float height) {
    if (logoObject)
        logoObject->transform().localPosition.y = height;
}

void BoxUnit::OnDestroy() {
    BaseUnit::OnDestroy();
    if (PlayerLoadManager* loads = PlayerLoadManager::instance.get()) {
        if (initCoroutine)
            loads->StopRoutine(initCoroutine);
        // The player loads were requested with this box as their user, while eventLoad_ is its own
        // and is released directly.
        loads->removeUser(*this);
    }
    eventLoad_.release();
}

} // namespace tromo
