/*
 * Runs the viewer scene around one figure, held in baseUnit. On start it loads the animation sets
 * and opens the player list; each list popup reports a choice through a callback set here, which
 * leads to loadFigure for a player and to applyAnimationSet for a set. Pausing works through the
 * animator's speed and is lifted whenever the figure or its set changes. The actions on the figure
 * do nothing to it while baseUnit is empty.
 */
#include "anim_viewer/AnimViewer.h"

#include "anim_viewer/AnimViewerAnimatorListPopup.h"
#include "anim_viewer/AnimViewerPlayerListPopup.h"
#include "app/SceneMgr.h"
#include "app/WaitingPopup.h"
#include "data/NameMatching.h"
#include "input/OrbitCamera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Services.h"
#include "platform/render/Animator.h"
#include "platform/ui/Text.h"
#include "units/BaseUnit.h"

namespace tromo {

using namespace platform;

// The list popups reach the viewer through this: one reads whether a figure is shown, the other
// reads and writes the chosen set.
Ref<AnimViewer> AnimViewer::instance;

namespace {
constexpr float kResumeSeconds = 1;
} // namespace

void AnimViewer::bind(TypeBuilder<AnimViewer>& b) {
    b.TROMO_FIELD(playerPos)
        .TROMO_FIELD(CamTarget)
        .TROMO_FIELD(orbitCamera)
        .TROMO_FIELD(playIcon)
        .TROMO_FIELD(pauseIcon);
    b.TROMO_FIELD(playerNameLabel);
    b.TROMO_METHOD(onPlayerBtnPressed).TROMO_METHOD(onAnimationsButtonPressed).TROMO_METHOD(OnPauseClick);
    b.TROMO_METHOD(onChangeGoldBtnClicked).TROMO_METHOD(onBackBtnPressed);
}

void AnimViewer::Start() {
    instance = this;
    StartRoutine(loadControllers());
    onPlayerBtnPressed();
}

Routine AnimViewer::loadControllers() {
    ContentCatalogue* content = services().content;
    if (!content)
        co_return;
    // Kept in a member so that OnDestroy can release the load, even one still under way.
    loadControllerHandle = content->loadByLabel<AnimatorController>(kControllersLabel);
    // The catalogue delivers every set of a label in the same pass, so the whole list is their arrival.
    const auto load = loadControllerHandle.operation();
    co_await load;
    if (!load.succeeded()) {
        Log::error("anim viewer: no animation sets: " + load.error().describe());
        co_return;
    }
    // Until this has run, or after a failed load, the list is empty and the animation popup opens
    // without rows.
    controllers.assign(load.value()->begin(), load.value()->end());
}

bool AnimViewer::hasFigure() const {
    return static_cast<bool>(baseUnit);
}

LEVEL AnimViewer::figureLevel() const {
    const BaseUnit* unit = baseUnit.get();
    return unit ? unit->level : LEVEL::BASIC;
}

// The list starts at the level of the figure on stage. The callback holds a Ref and checks it,
// since the choice comes later and the viewer may be gone by then.
void AnimViewer::onPlayerBtnPressed() {
    AnimViewerPlayerListPopup::Create(
        figureLevel(), [self = Ref<AnimViewer>(this)](AnimViewerPlayerListPopup& popup) {
            popup.OnPlayerConfigSelected = [self](const PlayerConfig& config, LEVEL level) {
                if (AnimViewer* viewer = self.get())
                    viewer->StartRoutine(viewer->loadFigure(config, level));
            };
        });
}

// The config is taken by value because the routine goes on after the popup and its copy are gone.
// Each early return after this point leaves the waiting popup up and the stage without a figure.
Routine AnimViewer::loadFigure(PlayerConfig config, LEVEL level) {
    WaitingPopup::Create("Loading player...");
    if (BaseUnit* shown = baseUnit.get())
        Engine::current().Destroy(&shown->gameObject());
    // Cleared by hand, because the destroyed object lasts until the end of the frame and must not
    // count as the current figure meanwhile.
    baseUnit = nullptr;
    loadPlayerHandle.release();
    ContentCatalogue* content = services().content;
    if (!content)
        co_return;
    loadPlayerHandle = content->load<PrefabAsset>(config.NAME);
    const auto load = loadPlayerHandle.operation();
    co_await load;
    if (!load.succeeded()) {
        // The waiting popup stays: its time-out tells the user and offers the way home.
        Log::error("anim viewer: cannot load the figure " + config.NAME + ": " + load.error().describe());
        co_return;
    }
    GameObject* placed = Instantiate(load.value()->prefab, playerPos ? &playerPos->gameObject() : nullptr);
    BaseUnit* unit = placed ? placed->GetComponent<BaseUnit>() : nullptr;
    if (!unit) {
        Log::error("anim viewer: the figure " + config.NAME + " is no player unit");
        if (placed)
            Engine::current().Destroy(placed);
        co_return;
    }
    baseUnit = unit;
    // The unit's own start-up runs before its first update, within the frame waited for below.
    unit->Init(config, level);
    // A pause left from the previous figure is lifted, which also puts the icons right. This has
    // to follow the assignment of baseUnit, through which setAnimPause finds the animator.
    if (isAnimPause)
        setAnimPause(false);
    co_await nextFrame();
    WaitingPopup::close();
    if (Text* label = playerNameLabel.get())
        label->setText(config.NAME + " " + std::string(Utils::playerLevelToStr(level)));
}

// The popup gets a copy of the list, so sets that arrive after this call do not appear in it.
void AnimViewer::onAnimationsButtonPressed() {
    AnimViewerAnimatorListPopup::Create(
        controllers, [self = Ref<AnimViewer>(this)](AnimViewerAnimatorListPopup& popup) {
            popup.OnAnimationControllerSelected = [self](const AnimationSet& set) {
                if (AnimViewer* viewer = self.get())
                    viewer->applyAnimationSet(set);
            };
        });
}

void AnimViewer::applyAnimationSet(const AnimationSet& set) {
    BaseUnit* unit = baseUnit.get();
    if (!unit)
        return;
    // The unit's level logic would otherwise go on firing its own triggers into the new set.
    unit->setEnabled(false);
    if (Animator* animator = unit->animator.get())
        animator->setRuntimeAnimatorController(set);
    // The new set starts out running, so a pause made under the old one does not carry over.
    if (isAnimPause)
        setAnimPause(false);
}

void AnimViewer::OnPauseClick() {
    setAnimPause(!isAnimPause);
}

// The flag and the icons change even without a figure; only the speed needs an animator. A resume
// eases from the speed found at that moment up to 1 over kResumeSeconds.
void AnimViewer::setAnimPause(bool paused) {
    isAnimPause = paused;
    // A resume still under way is finished first, or it would go on raising the speed after a new
    // pause. With a pause half a second into a resume, the speed jumps to 1 here and is then set
    // to 0 below.
    if (animPauseTween.isActive())
        animPauseTween.Complete();
    if (GameObject* icon = playIcon.get())
        icon->SetActive(paused);
    if (GameObject* icon = pauseIcon.get())
        icon->SetActive(!paused);
    BaseUnit* unit = baseUnit.get();
    Animator* animator = unit ? unit->animator.get() : nullptr;
    if (!animator)
        return;
    if (paused) {
        animator->speed = 0;
        return;
    }
    // The tween outlives this call, so it reaches the animator through a Ref and is linked to it;
    // a figure replaced in mid-resume is not touched.
    Ref<Animator> target(animator);
    animPauseTween = Tween::To([target] { return target ? target->speed : 1.0f; },
                               [target](float speed) {
                                   if (Animator* a = target.get())
                                       a->speed = speed;
                               },
                               1.0f, kResumeSeconds)
                         .SetEase(Ease::OutSine)
                         .SetLink(target);
}

void AnimViewer::onChangeGoldBtnClicked() {
    if (BaseUnit* unit = baseUnit.get())
        unit->ToggleGoldMaterial();
}

void AnimViewer::onBackBtnPressed() {
    if (SceneMgr* scenes = SceneMgr::instance.get())
        scenes->Pop();
}

void AnimViewer::OnDestroy() {
    // Cleared only if it is still this viewer, so that a later one which has already registered
    // itself stays reachable.
    if (instance.get() == this)
        instance = nullptr;
    loadPlayerHandle.release();
    loadControllerHandle.release();
    if (animPauseTween.isActive())
        animPauseTween.Complete();
}

} // namespace tromo
