/*
 * Loads the AR scene's pets by label and its templates by key, holds the handles until the
 * component is destroyed, and makes copies on request. Awake has to run first, since it publishes
 * the instance and finds or adds the figure loader. After that, init starts the loads and calls
 * `finish` when they have all ended, well or not. Requests for figures are passed on to the
 * PlayerLoadManager.
 */
#include "ar/ARAssetManager.h"

#include "data/RandomHelper.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"

namespace tromo {

using namespace platform;

Ref<ARAssetManager> ARAssetManager::instance;

void ARAssetManager::bind(TypeBuilder<ARAssetManager>& b) {
    b.TROMO_FIELD(changeUniformButtonPrefab)
        .TROMO_FIELD(changeGoldButtonPrefab)
        .TROMO_FIELD(TTNButtonPrefab)
        .TROMO_FIELD(videoButtonPrefab)
        .TROMO_FIELD(firstMintBadgePrefab)
        .TROMO_FIELD(MVPModPrefab)
        .TROMO_FIELD(commingSoonPrefab)
        .TROMO_FIELD(videoPrefab)
        .TROMO_FIELD(LevelTextPrefab)
        .TROMO_FIELD(autographPrefab)
        .TROMO_FIELD(rotatingGoldDustPrefab);
}

void ARAssetManager::Awake() {
    instance = this;
    // The figure loads are the scene's PlayerLoadManager; the asset manager's object is where it lives,
    // so that the figures' own set-ups and the targets' routines share one host.
    loads_ = GetComponent<PlayerLoadManager>();
    if (!loads_)
        loads_ = &gameObject().AddComponent<PlayerLoadManager>();
}

void ARAssetManager::OnDestroy() {
    for (auto& [key, handle] : templates_)
        handle.release();
    templates_.clear();
    petsLoad_.release();
    petPrefabs.clear();
    // The PlayerLoadManager beside this component releases every figure load when it is destroyed.
    if (instance.get() == this)
        instance = nullptr;
}

void ARAssetManager::init(Action finish) {
    StartRoutine(loadAll(std::move(finish)));
}

Routine ARAssetManager::loadAll(Action finish) {
    // The component can be destroyed during a wait, so each co_await is followed by a check of
    // this reference before any member is touched.
    Ref<ARAssetManager> self = this;
    ContentCatalogue* content = services().content;
    if (!content) {
        Log::error("AR assets: no content catalogue");
        // Called here too, so that a caller who waits for `finish` is not left hanging.
        if (finish)
            finish();
        co_return;
    }
    // A repeated init loads the pets afresh, while templates already in the map are kept.
    petPrefabs.clear();
    petsLoad_.release();
    petsLoad_ = content->loadByLabel<PrefabAsset>(PETS_LABEL, [self](const PrefabAsset& pet) {
        if (self)
            self->petPrefabs.push_back(std::make_shared<const PrefabAsset>(pet));
    });
    for (const AssetReference* ref :
         {&changeUniformButtonPrefab, &changeGoldButtonPrefab, &TTNButtonPrefab, &videoButtonPrefab,
          &firstMintBadgePrefab, &MVPModPrefab, &commingSoonPrefab, &videoPrefab, &LevelTextPrefab,
          &autographPrefab, &rotatingGoldDustPrefab}) {
        // Unset references are skipped, and two references with the same key share one load.
        if (ref->isSet() && !templates_.contains(ref->key))
            templates_.emplace(ref->key, content->load<PrefabAsset>(ref->key));
    }
    // Every load has been started by now, so the waits below only collect results and do not hold
    // back the next load.
    auto pets = co_await petsLoad_.operation();
    if (!self)
        co_return;
    if (!pets.ok()) {
        Log::warning(std::string("AR assets: no pets: ") + pets.error().describe());
        // The callback may have delivered some pets before the failure; a partial set is dropped.
        petPrefabs.clear();
    }
    for (auto& [key, handle] : templates_) {
        // OnDestroy clears the map this loop walks, so the loop must not go on until `self` has
        // been checked.
        auto loaded = co_await handle.operation();
        if (!self)
            co_return;
        // A failed template is only logged. Its key stays in the map, which is why lookups test
        // the handle's result as well.
        if (!loaded.ok())
            Log::warning("AR assets: no template " + key + ": " + loaded.error().describe());
    }
    if (finish)
        finish();
}

PlayerLoadManager& ARAssetManager::loads() const {
    // Not checked for null: Awake fills the reference, so nothing may ask for figure loads before
    // it has run.
    return *loads_;
}

ARAssetManager::HandlePtr ARAssetManager::getLoadPlayerHandle(const std::string& playerName, Object* obj) {
    return loads().getLoadPlayerHandle(playerName, obj);
}

std::vector<ARAssetManager::HandlePtr>
ARAssetManager::getLoadPlayerOperationHandlesByObjectRef(const Object& objRef) const {
    return loads().getLoadPlayerOperationHandlesByObjectRef(objRef);
}

const std::vector<std::string>& ARAssetManager::loaderNames() const {
    return loads().loaderNames;
}

const std::map<std::string, ARAssetManager::HandlePtr, std::less<>>&
ARAssetManager::loadPlayerHandlers() const {
    return loads().loadPlayerHandlers;
}

void ARAssetManager::removeUser(const Object& obj) {
    loads().removeUser(obj);
}

GameObject* ARAssetManager::instantiatePet() {
    if (petPrefabs.empty())
        return nullptr;
    // The upper bound is not drawn: with 3 pets the index is 0, 1 or 2.
    const int index = RandomHelper::Range(0, static_cast<int>(petPrefabs.size()));
    return Instantiate(petPrefabs[static_cast<std::size_t>(index)]->prefab, nullptr);
}

bool ARAssetManager::hasTemplate(const AssetReference& templateRef) const {
    auto it = templates_.find(templateRef.key);
    // A key is in the map as soon as its load starts, so finding it does not yet mean that the
    // template is there.
    return it != templates_.end() && it->second.result();
}

GameObject* ARAssetManager::instantiate(const AssetReference& templateRef, GameObject* parent) {
    auto it = templates_.find(templateRef.key);
    if (it == templates_.end() || !it->second.result()) {
        Log::warning("AR assets: template " + templateRef.key + " is not loaded");
        return nullptr;
    }
    return Instantiate(it->second.result()->prefab, parent);
}

} // namespace tromo
