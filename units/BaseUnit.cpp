/*
 * Runs one player figure: its animations, size, materials and appearance effect. Init stores the
 * configuration and level that the other methods read, then starts the effect, which hides the
 * model for a moment and shows it again. After that Update watches the animator's state and fires
 * the next idle or versus trigger, with idleTriggerInterval as the pause between checks. The
 * golden look swaps the materials of the meshes and keeps the old ones in previousMaterials for
 * the way back.
 */
#include "units/BaseUnit.h"

#include "app/Utils.h"
#include "assets/AssetManager.h"
#include "audio/AudioManager.h"
#include "data/NameMatching.h"
#include "data/PreferenceAccessors.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Time.h"
#include "platform/render/Renderer.h"

#include <string>

namespace tromo {

using namespace platform;
using PARAMS = UNIT_ANIMATION_PARAMS;

void BaseUnit::bind(TypeBuilder<BaseUnit>& b) {
    bindBase(b);
}

// The configuration and level must be stored before the last two calls, which read them. Until
// initialised_ is set, OnEnable starts no effect, so activating a fresh template does nothing
// here.
void BaseUnit::Init(const PlayerConfig& pConfig, LEVEL lvl) {
    playerConfig = pConfig;
    level = lvl;
    animCount = pConfig.getAnimCount(lvl);
    initialised_ = true;
    updateHeight();
    startPlayAppearFX();
}

void BaseUnit::Start() {
    updateHandAnim();
}

void BaseUnit::OnEnable() {
    // A figure shown again (after a contact, say) flashes in once more.
    if (initialised_)
        startPlayAppearFX();
}

void BaseUnit::OnDisable() {
    stopAppearFX();
    // NOTE: the effect's routine ends with the deactivation; without this the model it hid would stay
    // hidden when the figure is shown again with the effect switched off.
    if (playingAppearFX && animator)
        animator->gameObject().SetActive(true);
    playingAppearFX = false;
}

void BaseUnit::OnDestroy() {
    stopAppearFX();
}

void BaseUnit::Update() {
    // The countdown also runs while the model is hidden, so a figure shown again is not held up by
    // an old pause.
    idleTriggerInterval -= Time::deltaTime();
    if (idleTriggerInterval > 0 || !animator || !animator->gameObject().activeInHierarchy())
        return;
    const AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
    if (playerConfig && playerConfig->IS_QRT()) {
        // Second-league figures only stand: their animator swaps between the idles of either hand.
        idleTriggerInterval = 1;
        const std::string_view handIdle = playerConfig->isLeftHand() ? "Idle_L" : "Idle_R";
        // A right-handed figure found in Idle_R gets false, and one found in another state gets
        // true, checked once a second.
        animator->SetBool(PARAMS::BOOL::idle, !state.IsName(handIdle));
        return;
    }
    // A move in progress is left to finish; a new one is chosen only from the Idle state. During a
    // contact other than versus nothing is triggered here.
    if (!state.IsName("Idle"))
        return;
    if (!IsContactAnim)
        playIdleAnims();
    else if (currentContactType == CONTACT_TYPE::VERSUS)
        playVersusAnimation();
}

void BaseUnit::playIdle() {
    if (!animator)
        return;
    animator->SetBool(PARAMS::BOOL::idle, true);
    animator->SetTrigger(PARAMS::TRIGGERS::IDLE);
}

void BaseUnit::triggerAnimation(std::string_view trigger) {
    if (!animator)
        return;
    animator->SetBool(PARAMS::BOOL::idle, false);
    animator->SetTrigger(trigger);
}

void BaseUnit::playIdleAnims() {
    if (!animator)
        return;
    animator->SetInteger(PARAMS::INT::ANIM_COUNT, animCount);
    // BaseUnitBehaviour calls this method too. The pause keeps Update from firing a second trigger
    // while the animator still reports Idle.
    idleTriggerInterval = 1;
    animator->SetBool(PARAMS::BOOL::idle, false);
    std::string_view family = PARAMS::TRIGGERS::BASIC;
    // A meeting figure keeps the basic family whatever its level.
    if (!(playerConfig && playerConfig->IS_MEETING())) {
        switch (level) {
        case LEVEL::RISING_STAR:
            family = PARAMS::TRIGGERS::RISING_STAR;
            break;
        case LEVEL::ALL_STAR:
            family = PARAMS::TRIGGERS::ALL_STAR;
            break;
        case LEVEL::ALL_HVL:
            family = PARAMS::TRIGGERS::ALL_HVL;
            break;
        case LEVEL::MVP:
            family = PARAMS::TRIGGERS::MVP;
            break;
        case LEVEL::CHAMPION:
            family = PARAMS::TRIGGERS::CHAMPION;
            break;
        case LEVEL::LEGENDARY:
            // This trigger carries no number, so the method returns before one is drawn.
            animator->SetTrigger(PARAMS::TRIGGERS::LEGENDARY);
            return;
        default:
            break;
        }
    }
    int number = animCount;
    // With a single animation the number is simply 1. Otherwise the last number is passed along
    // with the range, for example 1 and 6 for five animations.
    if (animCount > 1) {
        number = Utils::getRandomRange(1, animCount + 1, previousAnimNumber);
        previousAnimNumber = number;
    }
    animator->SetTrigger(std::string(family) + std::to_string(number));
}

void BaseUnit::playVersusAnimation() {
    // No pause is set in this method, so Update may call it every frame while the state is Idle;
    // the transition check stops it from firing again during the blend.
    if (!animator || animator->IsInTransition(0))
        return;
    // The contact type alone is not enough: the target must also have the versus trigger as its
    // current one.
    if (!imageTargetItem || imageTargetItem->currentVersusTrigger() != PARAMS::TRIGGERS::VERSUS)
        return;
    animator->SetBool(PARAMS::BOOL::idle, false);
    currentRandom = Utils::getRandomRange(1, 9, currentRandom);
    animator->SetTrigger(std::string(PARAMS::TRIGGERS::VERSUS) + std::to_string(currentRandom));
}

void BaseUnit::updateHeight(const PlayerConfig* pConfig) {
    // Without a configuration the scale stays as it is.
    if (pConfig)
        transform().localScale = Vector3::one() * pConfig->height();
}

void BaseUnit::updateHeight() {
    updateHeight(playerConfig ? &*playerConfig : nullptr);
}

void BaseUnit::normalizeHeight() {
    transform().localScale = Vector3::one();
}

void BaseUnit::updateHandAnim() {
    if (playerConfig && animator && animator->isActiveAndEnabled())
        animator->SetBool(PARAMS::BOOL::IS_LEFT_HAND, playerConfig->isLeftHand());
}

void BaseUnit::changeUniform() {
    if (!characterModel)
        return;
    // The gold comes off first. Left on, it would later be toggled back to the materials saved
    // before the change and so undo the new uniform.
    if (isGold) {
        ToggleGoldMaterial();
        Utils::saveFindTheGoldOutfit(imageTargetItem ? imageTargetItem->currentTile() : nullptr, false);
    }
    // NOTE: a figure without uniforms keeps what it wears, rather than taking an index into nothing.
    if (materials.empty())
        return;
    // Wraps round: with three uniforms, index 2 is followed by 0.
    currentMaterialIndex = (currentMaterialIndex + 1) % static_cast<int>(materials.size());
    for (auto* mesh : characterModel->GetComponentsInChildren<SkinnedMeshRenderer>(true))
        mesh->setMaterial(materials[static_cast<std::size_t>(currentMaterialIndex)]);
}

// Saved materials are matched to meshes by position, so the meshes must come in the same order
// when the gold is put on and when it is taken off.
void BaseUnit::ToggleGoldMaterial() {
    const auto meshes = gameObject().GetComponentsInChildren<SkinnedMeshRenderer>(true);
    if (!isGold) {
        previousMaterials.clear();
        for (auto* mesh : meshes) {
            // A mesh without a material is saved as null, which keeps the positions aligned. The
            // gold goes on a copy, so other users of the same material are not recoloured.
            previousMaterials.push_back(mesh->material());
            auto gold = mesh->material() ? std::make_shared<Material>(*mesh->material())
                                         : std::make_shared<Material>();
            gold->mainTexture = nullptr;
            gold->color = kGold;
            // NOTE: "glass" is looked for in the mesh's name one way only: containment both ways would
            // turn a mesh named "a" or "Glas" to glass too.
            if (Utils::simpleString(mesh->gameObject().name(), "").find("glass") != std::string::npos) {
                gold->SetFloat(MATERIAL::METALLIC, 0.5f);
                gold->color.a = 0.5f;
            } else {
                gold->SetFloat(MATERIAL::METALLIC, 1.0f);
            }
            gold->SetFloat(MATERIAL::GLOSSINESS, 0.8f);
            gold->SetFloat(MATERIAL::GLOSS_MAP_SCALE, 0.8f);
            mesh->setMaterial(std::move(gold));
        }
    } else {
        for (std::size_t i = 0; i < meshes.size() && i < previousMaterials.size(); ++i)
            meshes[i]->setMaterial(previousMaterials[i]);
    }
    // Flipped before the target is told, because both calls below expect the new state.
    isGold = !isGold;
    if (UnitTarget* target = imageTargetItem.get()) {
        target->HideLevelText(isGold);
        target->ShowGoldVFX(isGold);
    }
}

bool BaseUnit::hasAppearVFX() const {
    const AssetManager* assets = AssetManager::instance.get();
    if (!playerConfig || !animator || !assets || assets->legendaryVFXPrefab.is_null())
        return false;
    return level == LEVEL::LEGENDARY || playerConfig->APPEAR_VFX;
}

void BaseUnit::startPlayAppearFX() {
    // Without the effect the hand is set at once; with it, appear() does so when the model is
    // back.
    if (!hasAppearVFX() || disableAppearVFX) {
        updateHandAnim();
        return;
    }
    if (appearCoroutine)
        StopRoutine(appearCoroutine);
    // An inactive figure starts nothing here; OnEnable calls this method again when it is shown.
    if (gameObject().activeInHierarchy())
        appearCoroutine = StartRoutine(appear());
}

Routine BaseUnit::appear() {
    // Runs hosted by this figure, so it ends when the figure is deactivated or destroyed.
    playingAppearFX = true;
    // Only the animated model is switched off. Deactivating the figure itself would end this
    // routine before it could bring the model back.
    if (animator)
        animator->gameObject().SetActive(false);
    SpawnLegendaryFX();
    co_await seconds(kAppearSeconds);
    if (animator)
        animator->gameObject().SetActive(true);
    // Has to follow the activation, since updateHandAnim skips an animator that is not active.
    updateHandAnim();
    co_await nextFrame();
    playingAppearFX = false;
}

void BaseUnit::SpawnLegendaryFX() {
    const AssetManager* assets = AssetManager::instance.get();
    if (!assets || assets->legendaryVFXPrefab.is_null())
        return;
    // A repeated appearance replaces the effect object of the last one, so they do not pile up
    // under the figure.
    if (appearVFXObject)
        Engine::current().Destroy(appearVFXObject.get());
    appearVFXObject = Instantiate(Prefab{"legendaryVFXPrefab", assets->legendaryVFXPrefab}, &gameObject());
    // The old sound is stopped before legendarySFX is overwritten, as no reference to it would
    // remain afterwards.
    stopAppearSound();
    AudioManager* audio = AudioManager::Instance.get();
    legendarySFX = audio ? audio->playSoundEffect(AUDIO::LIGHTNINGSFX_LEGENDARY2) : nullptr;
}

void BaseUnit::stopAppearFX() {
    stopAppearSound();
    if (appearVFXObject)
        Engine::current().Destroy(appearVFXObject.get());
}

void BaseUnit::stopAppearSound() {
    // NOTE: the effect pool hands a source that has finished to the next effect, so the kept source is
    // stopped only while it still plays the appearance sound, never another effect that took it over.
    AudioSource* source = legendarySFX.get();
    if (source && source->isPlaying() && source->clip && source->clip->name == AUDIO::LIGHTNINGSFX_LEGENDARY2)
        source->Stop();
    legendarySFX.reset();
}

bool BaseUnit::hasCurrentEvent() const {
    return imageTargetItem && imageTargetItem->hasCurrentEvent();
}

bool BaseUnit::isSpecialBasic() const {
    // Seven animations still count as special, eight do not.
    return level == LEVEL::BASIC && animCount < 8;
}

} // namespace tromo
