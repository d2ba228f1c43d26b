#pragma once

#include "platform/content/ContentCatalogue.h"
#include "platform/engine/AssetReference.h"
#include "platform/engine/Component.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"
#include "units/PlayerLoadManager.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tromo {

// The AR scene's store of templates (badges, buttons, video, level text, pets, placeholder) and its
// shared, self-releasing figure loads. The loads are the scene's PlayerLoadManager, which sits on the
// same object, so figures, trio stands and image targets all share one set and one 10-second release.
// The tracked tiles' multi-frame work runs on this object, which outlives any one tile's objects.
class ARAssetManager : public platform::Component {
    TROMO_COMPONENT(ARAssetManager)
public:
    using Action = std::function<void()>;
    using HandlePtr = PlayerLoadManager::HandlePtr;

    static constexpr const char* PETS_LABEL = "AR Christmas Pets";

    // Content keys of the templates; each is loaded once by init() and kept for the scene.
    platform::AssetReference changeUniformButtonPrefab{"ARChangeUniformButton"};
    platform::AssetReference changeGoldButtonPrefab{"ARChangeGoldButton"};
    platform::AssetReference TTNButtonPrefab{"ARTTNButton"};
    platform::AssetReference videoButtonPrefab{"ARVideoButtons"};
    platform::AssetReference firstMintBadgePrefab{"ARFirstMintBadge"};
    platform::AssetReference MVPModPrefab{"ARMVPModBadge"};
    platform::AssetReference commingSoonPrefab{"CommingSoon"};
    platform::AssetReference videoPrefab{"ARVideoSurface"};
    platform::AssetReference LevelTextPrefab{"LevelText"};
    platform::AssetReference autographPrefab{"ARAutograph"};
    platform::AssetReference rotatingGoldDustPrefab{"ARRotatingGoldDust"};
    std::vector<std::shared_ptr<const platform::PrefabAsset>> petPrefabs;

    static platform::Ref<ARAssetManager> instance;

    // Loads the pets and the templates above, then calls `finish` (also when some could not be loaded:
    // a missing template only means that its badge or button is not shown).
    void init(Action finish);

    // The shared figure loads, as the scene's PlayerLoadManager keeps them.
    HandlePtr getLoadPlayerHandle(const std::string& playerName, platform::Object* obj);
    std::vector<HandlePtr> getLoadPlayerOperationHandlesByObjectRef(const platform::Object& objRef) const;
    const std::vector<std::string>& loaderNames() const;
    const std::map<std::string, HandlePtr, std::less<>>& loadPlayerHandlers() const;
    // Takes `obj` off the users of every shared load.
    void removeUser(const platform::Object& obj);

    // A new pet without parent, chosen at random; none when there are no pet templates.
    platform::GameObject* instantiatePet();
    // A copy of one of the templates above under `parent`; none (logged) when it did not load.
    platform::GameObject* instantiate(const platform::AssetReference& templateRef,
                                      platform::GameObject* parent);
    // Whether init() has loaded the template.
    bool hasTemplate(const platform::AssetReference& templateRef) const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    platform::Routine loadAll(Action finish);
    PlayerLoadManager& loads() const;

    platform::Ref<PlayerLoadManager> loads_;
    platform::AssetHandle<std::vector<std::shared_ptr<const platform::PrefabAsset>>> petsLoad_;
    std::map<std::string, platform::AssetHandle<platform::PrefabAsset>, std::less<>> templates_;
};

} // namespace tromo
