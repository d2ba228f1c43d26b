/*
 * Ties a display's life to the record it holds: the setter either calls the refresh hook or
 * destroys the display along with its 3D root. Update() sends an expired record through that same
 * setter, so expiry and a missing record end the same way. A loading routine may run on another
 * object, so its host and handle are kept for OnDestroy() to stop it. The figure helpers build on
 * one another: holdFigure() obtains a load with this display as user, placeFigure() instantiates
 * and sets up its result, and releaseFigure() gives the use back.
 */
#include "home/DisplayEvent.h"

#include "assets/AssetManager.h"
#include "home/CountdownText.h"
#include "home/HomeMenuEventManager.h"
#include "home/UtcClock.h"
#include "platform/engine/AssetReference.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"
#include "platform/render/Animator.h"
#include "platform/ui/Text.h"
#include "units/BaseUnit.h"

#include <cmath>
#include <set>

namespace tromo {

using namespace platform;

void DisplayEvent::eventInfo(std::shared_ptr<EventInfo> value) {
    // Stored before the check, so onCurrentEventUpdate() already sees the new record through
    // eventInfo_.
    eventInfo_ = std::move(value);
    if (eventInfo_ && eventInfo_->isAvailable()) {
        onCurrentEventUpdate();
        return;
    }
    // OnEnable() takes the root out of the display's hierarchy, so destroying the display's own
    // object would not take the root with it.
    if (GameObject* root = rootObjectTransform.get())
        Engine::current().Destroy(root);
    Engine::current().Destroy(&gameObject());
    if (HomeMenuEventManager* manager = HomeMenuEventManager::instance.get())
        manager->forgetDisplay(*this);
}

const std::shared_ptr<EventInfo>& DisplayEvent::eventInfo() const {
    return eventInfo_;
}

namespace {

// How far apart the displays' stages stand: further than a stage's camera sees.
constexpr float kStageSpacing = 100;

// The first place along x that no other display's stage holds. Each display's camera is framed on its own
// stage, and would see the figures of another standing at the same place.
Vector3 freeStagePlace(const GameObject& root) {
    std::set<long> taken;
    for (const DisplayEvent* other : Engine::current().FindObjectsOfType<DisplayEvent>(true)) {
        const GameObject* stage = other->rootObjectTransform.get();
        // A root that still has a parent has not been placed by OnEnable() yet, so its position
        // says nothing about a slot. The display's own root is skipped too, or being enabled again
        // could push it off the place it already holds.
        if (stage && stage != &root && !stage->parent())
            taken.insert(std::lround(stage->transform().localPosition.x / kStageSpacing));
    }
    long slot = 0;
    while (taken.contains(slot))
        ++slot;
    return {static_cast<float>(slot) * kStageSpacing, 0, 0};
}

} // namespace

void DisplayEvent::OnEnable() {
    GameObject* root = rootObjectTransform.get();
    if (!root)
        return;
    // Detached first, so that the local position, rotation and scale set below are relative to no
    // parent and the UI's own scale cannot distort the stage.
    root->setParent(nullptr);
    Transform& t = root->transform();
    t.localPosition = freeStagePlace(*root);
    t.localRotation = Quaternion::identity();
    t.localScale = Vector3::one();
}

void DisplayEvent::Update() {
    interval -= Time::deltaTime();
    if (interval > 0)
        return;
    // Set to a full second rather than increased by one, so a long frame leads to one check and
    // not to a burst of them.
    interval = 1;
    if (eventInfo_ && !eventInfo_->isAvailable()) {
        // The setter destroys this display, so displayUpdate() must not run after it.
        eventInfo(nullptr);
        return;
    }
    displayUpdate();
}

void DisplayEvent::OnDestroy() {
    // A routine on the asset manager would go on running after this display is gone, so it is
    // stopped through the host that started it.
    if (Component* host = loadingHost_.get(); host && loading_)
        host->StopRoutine(loading_);
    loading_ = {};
    if (GameObject* root = rootObjectTransform.get())
        Engine::current().Destroy(root);
}

void DisplayEvent::showText(Text* label, const std::string& text) {
    if (!label)
        return;
    label->gameObject().SetActive(!text.empty());
    label->text = text;
}

void DisplayEvent::showCountdown(Text* label, std::string_view suffix) const {
    if (label && eventInfo_ && gameObject().activeInHierarchy())
        label->text = countdownText(eventInfo_->end, UtcClock::now(), suffix);
}

void DisplayEvent::startLoading(Routine routine) {
    Component* host = AssetManager::instance.get();
    if (!host)
        host = this;
    // Remembered because the handle must be stopped on this same object, whichever of the two it
    // was.
    loadingHost_ = host;
    loading_ = host->StartRoutine(std::move(routine));
}

std::vector<std::string> DisplayEvent::recordPlayers() const {
    return eventInfo_ ? eventInfo_->players.value_or(std::vector<std::string>{}) : std::vector<std::string>{};
}

DisplayEvent::FigureLoad DisplayEvent::holdFigure(FigureLoad& held, const std::string& name) {
    // A load already held is returned as it is, even when `name` differs; to change figures,
    // release the held one first.
    if (!held)
        held = PlayerLoadManager::shared().getLoadPlayerHandle(name, this);
    return held;
}

void DisplayEvent::releaseFigure(FigureLoad& load) {
    // The display has to be taken off the load's users explicitly; dropping the pointer alone
    // would leave it listed. The reset makes a second release of the same variable do nothing.
    if (load)
        load->removeUser(*this);
    load.reset();
}

void DisplayEvent::releaseFigures(FigureLoads& loads) {
    for (auto& [name, load] : loads)
        releaseFigure(load);
    loads.clear();
}

GameObject* DisplayEvent::instantiateFigure(const LoadPlayerOperationHandle& load, GameObject& parent) {
    const Prefab* figure = load.Result();
    // Made on its own and then moved under its stand: a template made under a UI object would be built as
    // UI objects throughout, and the stands of a display's template are.
    GameObject* made = figure ? Instantiate(*figure) : nullptr;
    if (made)
        made->setParent(&parent);
    return made;
}

GameObject* DisplayEvent::placeFigure(const LoadPlayerOperationHandle& load, GameObject& parent,
                                      const PlayerConfig& config) {
    GameObject* placed = instantiateFigure(load, parent);
    if (!placed)
        return nullptr;
    placed->setName(config.NAME);
    if (auto* unit = placed->GetComponent<BaseUnit>()) {
        // The height and animation count apply only to figures with a BaseUnit on their top
        // object; others are still placed and named.
        unit->updateHeight(&config);
        unit->animCount = config.getAnimCount(LEVEL::BASIC);
    }
    return placed;
}

Animator* DisplayEvent::giveAnimations(GameObject& figure, const AssetReference& controller) {
    // The animator may sit on a child, even an inactive one. Without a controller key the figure
    // keeps the animations it came with.
    Animator* animator = figure.GetComponentInChildren<Animator>(true);
    if (!animator || !controller.isSet())
        return animator;
    const auto& current = animator->runtimeAnimatorController();
    if (!current || current->name != controller.key)
        animator->loadController(controller.key);
    return animator;
}

} // namespace tromo
