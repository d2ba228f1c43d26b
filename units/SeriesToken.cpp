/*
 * Replaces the token's figure with a random basic player when the token is initialised or enabled.
 * spawnRandomPlayer stops a spawn still under way and starts a new one, which drops the old figure
 * and its load, paints the tile, then loads and places the new figure. The routine holds the token
 * through a Ref and checks it after each wait, since the token can be destroyed meanwhile.
 */
#include "units/SeriesToken.h"

#include "data/ConfigManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "roster_api/RosterManager.h"
#include "units/PictureTexture.h"
#include "units/PlayerLoadManager.h"

namespace tromo {

using namespace platform;

void SeriesToken::bind(TypeBuilder<SeriesToken>& b) {
    bindBase(b);
    b.TROMO_FIELD(playerTileMeshRenderer);
}

void SeriesToken::Init(const PlayerConfig& pConfig, LEVEL lvl) {
    BaseUnit::Init(pConfig, lvl);
    spawnRandomPlayer();
}

void SeriesToken::OnEnable() {
    BaseUnit::OnEnable();
    spawnRandomPlayer();
}

void SeriesToken::spawnRandomPlayer() {
    // A token initialised while inactive spawns nothing yet; OnEnable makes up for it once the
    // token is shown.
    if (!playerConfig || !gameObject().activeInHierarchy())
        return;
    if (spawnCoroutine)
        StopRoutine(spawnCoroutine);
    spawnCoroutine = StartRoutine(spawn(this));
}

Routine SeriesToken::spawn(Ref<SeriesToken> self) {
    if (self->playerObject)
        Engine::current().Destroy(self->playerObject.get());
    if (self->loadPlayerHandle) {
        self->loadPlayerHandle->removeUser(*self);
        self->loadPlayerHandle.reset();
    }
    const std::string name = ConfigManager::getRandomBasic();

    // The flag is shared with the callback so that it outlives this routine if the routine is
    // stopped before the sprites arrive.
    auto loaded = std::make_shared<bool>(false);
    if (RosterManager* roster = RosterManager::instance.get()) {
        roster->loadSprites([loaded] { *loaded = true; });
        co_await until([loaded] { return *loaded; });
        if (!self)
            co_return;
    }
    const RosterManager* roster = RosterManager::instance.get();
    PicturePtr picture = roster ? roster->searchSprite(name, false) : nullptr;
    if (picture) {
        if (MeshRenderer* tile = self->playerTileMeshRenderer.get(); tile && tile->material()) {
            tile->material()->SetFloat(MATERIAL::METALLIC, 0);
            tile->material()->SetFloat(MATERIAL::GLOSSINESS, 0);
            tile->material()->mainTexture = std::make_shared<PictureTexture>(picture);
        }
    } else {
        Log::warning("SeriesToken sprite NOT FOUND: " + name);
    }

    const PlayerConfig* found = ConfigManager::getPlayerConfigByName(name);
    if (!found) {
        Log::error("PlayerConfig NOT FOUND: " + name);
        co_return;
    }
    // A copy is taken because the config is needed again after the wait below, without relying on
    // the pointer staying valid that long.
    const PlayerConfig config = *found;
    self->loadPlayerHandle = PlayerLoadManager::shared().getLoadPlayerHandle(config.NAME, self.get());
    auto figure = co_await self->loadPlayerHandle->loadHandle.operation();
    if (!self)
        co_return;
    MeshRenderer* tile = self->playerTileMeshRenderer.get();
    if (!figure.ok() || !tile)
        co_return;
    GameObject* spawned = Instantiate(figure.value()->prefab, &tile->gameObject());
    self->playerObject = spawned;
    if (BaseUnit* unit = spawned ? spawned->GetComponent<BaseUnit>() : nullptr)
        unit->Init(config, LEVEL::BASIC);
}

void SeriesToken::OnDestroy() {
    BaseUnit::OnDestroy();
    // Only the use is given up here; the manager releases the template when its time without users
    // runs out.
    if (loadPlayerHandle)
        loadPlayerHandle->removeUser(*this);
}

} // namespace tromo
