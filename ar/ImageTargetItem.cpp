/*
 * Builds and takes down the figure shown on one image target, and lets it play joint animations
 * with figures on other tracked targets close by. A tracking change runs trackingChanged, which
 * settles level and tile and hands them to initObjects; losing the target ends in deinitObjects.
 * UpdateContactTargets works apart from that path: it keeps the partner lists of both sides in
 * step and starts contactAnim, which stopContactAnim undoes for the whole group. The IsContactAnim
 * mark on the figure keeps both from running twice. Waiting routines hold a Ref to the item and
 * test it after the wait, since the item may be gone by then.
 */
#include "ar/ImageTargetItem.h"

#include "app/Utils.h"
#include "ar/ARAssetManager.h"
#include "ar/ARController.h"
#include "ar/ARVideoButtons.h"
#include "ar/ARViewManager.h"
#include "ar/BadgeManager.h"
#include "data/ConfigManager.h"
#include "data/NameMatching.h"
#include "home/EventManager.h"
#include "input/AutoRotate.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Services.h"
#include "platform/engine/Time.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/store/Preferences.h"
#include "platform/tween/TransformTweens.h"
#include "units/BaseTrio.h"
#include "units/BaseUnit.h"
#include "units/CommingSoon.h"
#include "units/LevelText.h"
#include "versus/GamePlayManager.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tromo {

using namespace platform;
using PARAMS = UNIT_ANIMATION_PARAMS;

namespace {

// The display value of an event that makes checkEvent put a pet beside the figure.
constexpr std::string_view PETS_DISPLAY = "pets";
constexpr std::string_view AR_EVENT_TYPE = "AR";

// Only used to name the stage object, so the text shows up in the scene tree and steers nothing. A
// value outside the listed ones reads as NONE.
std::string_view contactTypeName(CONTACT_TYPE type) {
    switch (type) {
    case CONTACT_TYPE::NONE:
        return "NONE";
    case CONTACT_TYPE::DUO:
        return "DUO";
    case CONTACT_TYPE::DUO_ALLEY_OOP:
        return "DUO_ALLEY_OOP";
    case CONTACT_TYPE::VERSUS:
        return "VERSUS";
    case CONTACT_TYPE::TRIO:
        return "TRIO";
    case CONTACT_TYPE::ANY:
        return "ANY";
    }
    return "NONE";
}

// Clears the reference even when the object is already gone, so the caller can create a new one by
// testing the reference alone.
void destroyObject(Ref<GameObject>& object) {
    if (GameObject* o = object.get())
        Engine::current().Destroy(o);
    object = nullptr;
}

// Serves twice: as the range within which targets are in contact, and as the gap between the two
// figures of a duo in contactAnim.
float contactDistance() {
    return ConfigManager::gameConfigs().CONTACT_DISTANCE();
}

// The signed angle in degrees from `from` to `to` about the world's up axis.
float signedAngleAboutUp(Vector3 from, Vector3 to) {
    // The size is the full angle between the two vectors; the up axis only decides the sign. From
    // (-1, 0, 1) to (0, 0, 1) the cosine is 1 / 1.414 = 0.707, so 45 degrees, and the cross
    // product points up with y = 1, giving +45. Starting from (1, 0, 1) gives -45.
    const float lengths = from.magnitude() * to.magnitude();
    // A vector without length has no direction, and dividing by it would give no usable number.
    if (lengths <= 0)
        return 0;
    // Rounding can push the quotient just past 1 for parallel vectors, and acos would then return
    // NaN.
    const float cosine = std::clamp(Vector3::Dot(from, to) / lengths, -1.0f, 1.0f);
    const float angle = std::acos(cosine) * 180.0f / std::numbers::pi_v<float>;
    return Vector3::Dot(Vector3::up(), Vector3::Cross(from, to)) < 0 ? -angle : angle;
}

} // namespace

// Lists the members offered to the type registry. State that is filled in while running, such as
// baseUnit or currentContactTargets, is not among them.
void ImageTargetItem::bind(TypeBuilder<ImageTargetItem>& b) {
    b.TROMO_FIELD(playerName)
        .TROMO_FIELD(level)
        .TROMO_FIELD(otherLevels)
        .TROMO_FIELD(series)
        .TROMO_FIELD(SKUList)
        .TROMO_FIELD(isDLC)
        .TROMO_FIELD(duplicateTarget)
        .TROMO_FIELD(rootObject)
        .TROMO_FIELD(badgeManager)
        .TROMO_FIELD(videoRef)
        .TROMO_FIELD(muteVideo)
        .TROMO_METHOD(OnTrackingFound)
        .TROMO_METHOD(OnTrackingLost);
}

const std::string& ImageTargetItem::targetName() const {
    return gameObject().name();
}

// The host for the tracking and build routines: the asset manager when there is one, otherwise
// this item. The contact animation and the level reset run on the item itself, so their handles
// must be stopped there and not on this host.
Component* ImageTargetItem::routineHost() {
    if (ARAssetManager* assets = ARAssetManager::instance.get())
        return assets;
    return this;
}

// The type is mirrored onto the figure. Writing _currentContactType directly would leave the
// figure with the old type.
void ImageTargetItem::currentContactType(CONTACT_TYPE type) {
    _currentContactType = type;
    if (BaseUnit* unit = baseUnit.get())
        unit->currentContactType = type;
}

// Null when there are no partners, and also when the first one has been destroyed. Pair animations
// treat this entry as the counterpart.
ImageTargetItem* ImageTargetItem::firstContactTarget() const {
    return currentContactTargets.empty() ? nullptr : currentContactTargets.front().get();
}

std::string ImageTargetItem::currentVersusTrigger() const {
    return currentVersusInfo ? currentVersusInfo->trigger : std::string();
}

// Points into the badge manager's own optional, so the result must not be kept across a change of
// its tile. Null without a badge manager or without a tile.
const Tile* ImageTargetItem::currentTile() const {
    const BadgeManager* badges = badgeManager.get();
    return badges && badges->currentTileInfo ? &*badges->currentTileInfo : nullptr;
}

// ---- First initialisation ----

void ImageTargetItem::firstInit() {
    // Runs once per item, on the first time the target is found. Configuration is read here and
    // not again on later sightings.
    if (isFirstInit)
        return;
    isFirstInit = true;
    const PlayerConfig* config = ConfigManager::getPlayerConfigByPlayerName(playerName);
    // The config, duos and trios are kept as copies, so later checks do not depend on the lookup
    // results. An unknown player leaves playerConfig unset, and with it no figure is loaded and no
    // contact is possible.
    playerConfig = config ? std::optional<PlayerConfig>(*config) : std::nullopt;
    duos.reset();
    // The list stays unset when the lookup has no answer and may be empty when it has one;
    // canContact treats both as nothing to offer.
    if (auto found = ConfigManager::getDuosByPlayerConfig(config)) {
        duos.emplace();
        for (const Duo* duo : *found)
            duos->push_back(*duo);
    }
    trios.reset();
    if (auto found = ConfigManager::getTriosByPlayerConfig(config)) {
        trios.emplace();
        for (const Trio* trio : *found)
            trios->push_back(*trio);
    }
    if (!badgeManager)
        badgeManager = GetComponentInChildren<BadgeManager>(true);
    if (BadgeManager* badges = badgeManager.get()) {
        // The back reference is set even without a player config, while the ring itself is only
        // initialised for a known player.
        badges->imageTargetItem = this;
        if (playerConfig)
            badges->init(*this);
    }
}

// ---- Tracking changes ----

void ImageTargetItem::trackingFound(bool found) {
    // Recorded before anything else, so that Update and the contact checks see the new state even
    // when the item is inactive and the method returns early.
    _trackingFound = found;
    // Only one tracking routine may be under way; without this, a quick change from found to lost
    // could leave the older one working against the newer.
    if (trackingCoroutine) {
        routineHost()->StopRoutine(trackingCoroutine);
        trackingCoroutine = {};
    }
    if (!gameObject().activeInHierarchy())
        return;
    trackingCoroutine = routineHost()->StartRoutine(trackingChanged(this, found));
    if (GameObject* root = rootObject.get())
        root->SetActive(found);
    if (ARViewManager* view = ARViewManager::instance.get())
        view->track(*this);
}

Routine ImageTargetItem::trackingChanged(Ref<ImageTargetItem> self, bool found) {
    if (!self)
        co_return;
    if (found) {
        // The target came back within the ten seconds of grace, so the pending reset is dropped
        // and the level chosen earlier remains valid.
        if (self->resetLevelCheckingCoroutine) {
            self->StopRoutine(self->resetLevelCheckingCoroutine);
            self->resetLevelCheckingCoroutine = {};
        }
        self->firstInit();
        GamePlayManager* game = GamePlayManager::instance.get();
        if (self.get() == self->singleDisplayItem() && game && game->SingleARTargetTile) {
            // The single-tile view asks no level: the figure takes the tile's own level, as its level
            // text does.
            self->selectedLevel = Utils::playerLevelFromString(game->SingleARTargetTile->Level);
            self->initWithTileInfo(game->SingleARTargetTile);
        } else if (BadgeManager* badges = self->badgeManager.get()) {
            // The answer can come much later, after the level popup, so the callback holds a Ref
            // and tests it instead of relying on the item still being there.
            badges->checkLevel(self->level, [self](LEVEL lv) {
                if (self)
                    self->onLevelChosen(lv);
            });
        } else {
            self->onLevelChosen(self->level);
        }
        co_await nextFrame();
        co_return;
    }
    self->stopContactAnim();
    // Needed besides stopContactAnim, which returns at once when no contact animation is playing
    // and then leaves a single-figure reaction running.
    self->stopReaction();
    // The level choice outlives a short loss of tracking; only a target that stays away for ten
    // seconds asks for the level again.
    if (self->badgeManager)
        self->resetLevelCheckingCoroutine = self->StartRoutine(resetLevelCheckingLater(self));
    self->deinitObjects();
    co_await nextFrame();
}

Routine ImageTargetItem::resetLevelCheckingLater(Ref<ImageTargetItem> self) {
    co_await seconds(10.0f);
    if (!self)
        co_return;
    self->resetLevelCheckingCoroutine = {};
    if (BadgeManager* badges = self->badgeManager.get())
        badges->resetLevelChecking();
}

// Picks the tile to show for the level. The first tile is the default; with several, the
// preference stored under the first tile's SKU may name another by its _id. With tiles a and b and
// a stored b, b is shown; an empty or unmatched entry leaves a. Without tiles the figure is still
// built, just with no tile.
void ImageTargetItem::onLevelChosen(LEVEL lv) {
    selectedLevel = lv;
    std::optional<Tile> tile;
    const std::vector<const Tile*> tiles =
        badgeManager ? badgeManager->tileInfos() : std::vector<const Tile*>{};
    if (!tiles.empty()) {
        tile = *tiles.front();
        Preferences* prefs = services().preferences;
        if (tiles.size() > 1 && prefs) {
            const std::string chosen = prefs->getString(tiles.front()->getSKU());
            for (const Tile* t : tiles) {
                if (!chosen.empty() && t->_id == chosen) {
                    tile = *t;
                    break;
                }
            }
        }
    }
    initWithTileInfo(std::move(tile));
}

ImageTargetItem* ImageTargetItem::singleDisplayItem() const {
    ARController* controller = ARController::instance.get();
    return controller ? controller->singleDisplayItem.get() : nullptr;
}

// ---- Building and taking down the objects ----

void ImageTargetItem::initWithTileInfo(std::optional<Tile> tile) {
    if (initObjectsCoroutine)
        routineHost()->StopRoutine(initObjectsCoroutine);
    initObjectsCoroutine = routineHost()->StartRoutine(initObjects(this, std::move(tile)));
}

// Takes down what is there, loads the player's figure and dresses it. Whatever keeps a figure from
// appearing, be it a missing config, a tile-only config, a failed load or a prefab without
// BaseUnit, ends in the placeholder from showComingSoon.
Routine ImageTargetItem::initObjects(Ref<ImageTargetItem> self, std::optional<Tile> tile) {
    if (!self)
        co_return;
    self->deinitObjects();
    self->didObjectsInitialized = true;
    if (self->playerConfig) {
        // Versus and alley-oop lists are fetched anew on each build, unlike duos and trios, which
        // firstInit reads once.
        if (ARViewManager* view = ARViewManager::instance.get()) {
            self->versusInfos = view->getVersus(*self->playerConfig);
            self->duoAlleyOops = view->getDuosAlleyOopByPlayerConfig(&*self->playerConfig);
        }
    }
    ARAssetManager* assets = ARAssetManager::instance.get();
    if (!self->baseUnit && self->playerConfig && !self->playerConfig->IS_TILE && assets) {
        self->loadPlayerHandle = assets->getLoadPlayerHandle(self->playerConfig->NAME, &self->gameObject());
        // The routine works on its own copy of the handle, because deinitObjects resets the member
        // and may do so during the wait.
        PlayerLoadManager::HandlePtr handle = self->loadPlayerHandle;
        if (handle->loadHandle.isValid())
            co_await handle->loadHandle.operation();
        if (!self)
            co_return;
        if (const Prefab* figure = handle->Result(); figure && self->rootObject) {
            GameObject* object = Instantiate(*figure, self->rootObject.get());
            BaseUnit* unit = object ? object->GetComponent<BaseUnit>() : nullptr;
            if (unit) {
                // The order matters from here on: the figure must be known in baseUnit before the
                // level text and badges are set up, since updateLevelTextObject reads it from
                // there.
                self->baseUnit = unit;
                unit->imageTargetItem = self.get();
                unit->Init(*self->playerConfig, self->selectedLevel);
                self->restingPose(*unit);
                self->updateInterval();
                self->updateLevelTextObject(self->selectedLevel);
                if (BadgeManager* badges = self->badgeManager.get())
                    badges->updateWithTileInfo(tile ? &*tile : nullptr, unit);
                // Video buttons come before the pet, because placePet chooses the pet's depth by
                // whether they are showing.
                self->addVideoButtons(*unit);
                self->placePet();
            } else if (object) {
                Log::error(self->targetName() + ": the figure " + self->playerConfig->NAME +
                           " has no BaseUnit");
                Engine::current().Destroy(object);
            }
        }
    }
    if (!self->baseUnit)
        self->showComingSoon();
    co_await nextFrame();
}

// Brings the item back to having no figure. Both initObjects and the loss of tracking use it, so
// it must cope with a half-built or empty state.
void ImageTargetItem::deinitObjects() {
    Component* host = routineHost();
    if (trackingCoroutine)
        host->StopRoutine(std::exchange(trackingCoroutine, {}));
    // A build still waiting for its load is stopped here, so it cannot add a figure after the
    // teardown.
    if (initObjectsCoroutine)
        host->StopRoutine(std::exchange(initObjectsCoroutine, {}));
    // Must come before the figure is destroyed: it reads baseUnit, and it also sends the partners
    // back to their own targets.
    stopContactAnim();
    didObjectsInitialized = false;
    if (BaseUnit* unit = baseUnit.get())
        Engine::current().Destroy(&unit->gameObject());
    baseUnit = nullptr;
    // The item signs off as a user of the load before it lets go of the handle; afterwards there
    // would be nothing left to sign off from.
    if (loadPlayerHandle)
        loadPlayerHandle->removeUser(gameObject());
    loadPlayerHandle.reset();
    removeVideoButtons();
    destroyObject(comingSoon);
    destroyObject(petObject);
    destroyObject(levelTextObject);
    rotatingGoldDustObject = nullptr; // it hangs on the figure, which goes with it
    // Cleared together with the pet. The next checkEvent then sees the running event as a new one
    // and makes the pet again for the rebuilt figure.
    currentEvent.reset();
}

// Puts the figure back on its own target: at the centre of rootObject, turned by 180 degrees about
// the vertical. Used after loading, and before and after a contact animation, in which the figure
// may have been moved under a stage or a partner's root.
void ImageTargetItem::restingPose(BaseUnit& unit) {
    unit.updateHeight();
    Transform& t = unit.transform();
    // A rotation tween still running from a contact would go on turning the figure after its pose
    // has been reset.
    DOKill(t);
    // The parent is changed first, because the local position and rotation below are relative to
    // it.
    if (GameObject* root = rootObject.get())
        unit.gameObject().setParent(root);
    t.localPosition = Vector3::zero();
    t.setRotation(Quaternion::identity());
    t.localRotation = Quaternion::Euler(0, 180, 0);
}

void ImageTargetItem::showComingSoon() {
    Log::warning(gameObject().name() + " Coming Soon");
    ARAssetManager* assets = ARAssetManager::instance.get();
    // A figure or an existing placeholder makes this a no-op, so the two are not shown together
    // and the placeholder is not doubled.
    if (baseUnit || comingSoon || !assets || !rootObject)
        return;
    GameObject* object = assets->instantiate(assets->commingSoonPrefab, rootObject.get());
    if (!object)
        return;
    const std::string name =
        playerConfig && !playerConfig->NAME.empty() ? playerConfig->NAME : gameObject().name();
    object->setName(name + "_comingSoon");
    comingSoon = object;
    if (CommingSoon* placeholder = object->GetComponent<CommingSoon>())
        placeholder->init(*this);
}

// Reuses the text object across level changes and makes it on first need. It hangs on the figure,
// so it needs one to exist.
void ImageTargetItem::updateLevelTextObject(LEVEL lv) {
    BaseUnit* unit = baseUnit.get();
    ARAssetManager* assets = ARAssetManager::instance.get();
    if (!unit)
        return;
    if (!levelTextObject && assets)
        levelTextObject = assets->instantiate(assets->LevelTextPrefab, &unit->gameObject());
    GameObject* object = levelTextObject.get();
    LevelText* text = object ? object->GetComponent<LevelText>() : nullptr;
    if (!text)
        return;
    if (text->init(lv)) {
        // The text turns about Root_M when the figure has one, and about the figure's own
        // transform otherwise.
        if (auto* spin = object->GetComponentInChildren<AutoRotate>(true))
            spin->target = unit->Root_M ? unit->Root_M.get() : &unit->transform();
    } else {
        levelTextObject = nullptr; // a level without a text removes its object
    }
}

void ImageTargetItem::HideLevelText(bool hide) {
    if (GameObject* text = levelTextObject.get())
        text->SetActive(!hide);
}

// The dust is made on the first request to show it and from then on only switched. A request to
// hide it before that creates nothing.
void ImageTargetItem::ShowGoldVFX(bool show) {
    if (show && !rotatingGoldDustObject) {
        ARAssetManager* assets = ARAssetManager::instance.get();
        if (BaseUnit* unit = baseUnit.get(); unit && assets)
            rotatingGoldDustObject = assets->instantiate(assets->rotatingGoldDustPrefab, &unit->gameObject());
    }
    if (GameObject* dust = rotatingGoldDustObject.get())
        dust->SetActive(show);
}

// ---- AR events and pets ----

void ImageTargetItem::checkEvent() {
    if (playerConfig) {
        std::shared_ptr<EventInfo> previous = currentEvent;
        currentEvent.reset();
        if (EventManager* events = EventManager::instance.get()) {
            for (const auto& event : events->getAvailableEventsByType(AR_EVENT_TYPE)) {
                // Matching the player's name or the chosen level is enough, and the first match in
                // the event manager's order wins.
                if (playerConfig->isNamed(event->target) || event->isLevel(selectedLevel)) {
                    currentEvent = event;
                    break;
                }
            }
        }
        const std::string previousId = previous ? previous->Id : std::string();
        const std::string currentId = currentEvent ? currentEvent->Id : std::string();
        // Only a change of event touches the pet. This method runs again and again while the
        // target is tracked, and acting on an unchanged event would repeat the work each time.
        if (playerConfig->IS_HVL() && previousId != currentId) {
            if (!petObject && currentEvent && currentEvent->display == PETS_DISPLAY) {
                if (ARAssetManager* assets = ARAssetManager::instance.get()) {
                    petObject = assets->instantiatePet();
                    placePet();
                }
            } else if (petObject && previous && previous->display == PETS_DISPLAY) {
                destroyObject(petObject);
            }
        }
    }
    if (BaseUnit* unit = baseUnit.get())
        unit->updateEvent();
}

// Puts the pet opposite the mint badge by mirroring its x. With the badge at (0.8, 0, 0.3) the pet
// stands at (-0.8, 0, 0.3), or at (-0.8, 0, -0.5) while the video buttons are showing. Without
// that badge slot, x is 0.
void ImageTargetItem::placePet() {
    GameObject* pet = petObject.get();
    GameObject* root = rootObject.get();
    if (!pet || !root)
        return;
    Vector3 mint = Vector3::zero();
    if (BadgeManager* badges = badgeManager.get())
        if (Transform* slot = badges->getBadgeTrans(BADGE::BAGE_TYPE::MINT))
            mint = slot->localPosition;
    const bool videoShowing = videoButtonsShowing();
    pet->setParent(root);
    Transform& t = pet->transform();
    t.localPosition = {-mint.x, 0, videoShowing ? -0.5f : mint.z};
    t.setRotation(Quaternion::identity());
    t.localRotation = Quaternion::Euler(0, 180, 0);
}

void ImageTargetItem::Update() {
    if (!_trackingFound) {
        // Figures nobody shows are released: a target out of view holds no load.
        if (ARAssetManager* assets = ARAssetManager::instance.get())
            assets->removeUser(gameObject());
        return;
    }
    checkEventIntervalF -= Time::deltaTime();
    if (checkEventIntervalF <= 0) {
        // Adding the interval instead of setting it carries the overshoot over: a remainder of
        // -0.02 makes the next wait 0.02 shorter, so the checks do not drift with the frame rate.
        checkEventIntervalF += CHECK_EVENT_INTERVAL;
        checkEvent();
    }
}

void ImageTargetItem::OnDestroy() {
    // Partners still in a contact are released first, and the shared stage goes with it.
    stopContactAnim();
    Component* host = routineHost();
    // Routines on the asset manager would live on after this item, so they are stopped by hand.
    // This is only needed when the host is another component.
    if (host != this) {
        for (RoutineHandle handle : {trackingCoroutine, initObjectsCoroutine})
            if (handle)
                host->StopRoutine(handle);
    }
    if (ARAssetManager* assets = ARAssetManager::instance.get())
        assets->removeUser(gameObject());
    if (ARViewManager* view = ARViewManager::instance.get())
        std::erase_if(view->trackingTargets,
                      [this](const Ref<ImageTargetItem>& r) { return !r || r.get() == this; });
}

// ---- The contact check ----

bool ImageTargetItem::isContactReady() const {
    const BaseUnit* unit = baseUnit.get();
    return didObjectsInitialized && _trackingFound && unit && !unit->playingAppearFX &&
           unit->gameObject().activeInHierarchy() && unit->animator;
}

// Tells whether the item has its own entries for the type; whether they fit a given partner is
// decided in tryFormPair. A true result guarantees that the matching list is set and not empty,
// which callers rely on when they dereference it.
bool ImageTargetItem::canContact(CONTACT_TYPE type) const {
    if (!playerConfig || !isContactReady())
        return false;
    auto has = [](const auto& list) { return list && !list->empty(); };
    switch (type) {
    case CONTACT_TYPE::DUO:
        return has(duos);
    case CONTACT_TYPE::DUO_ALLEY_OOP:
        return has(duoAlleyOops);
    case CONTACT_TYPE::VERSUS:
        return has(versusInfos);
    case CONTACT_TYPE::TRIO:
        return has(trios);
    default:
        // ANY and NONE both end here and ask for at least one non-empty list.
        return has(duos) || has(duoAlleyOops) || has(versusInfos) || has(trios);
    }
}

// Two targets without a config do not count as the same; both configs must exist.
bool ImageTargetItem::sameConfig(const ImageTargetItem& other) const {
    return playerConfig && other.playerConfig && playerConfig->NAME == other.playerConfig->NAME;
}

// This figure gets the value and every partner the opposite one. Setting IS_DUO_MASTER to true
// therefore makes this item the leader and takes the role from the others in one call. Partners
// have to be joined beforehand to be reached.
void ImageTargetItem::setContactBool(std::string_view name, bool value) {
    if (BaseUnit* unit = baseUnit.get(); unit && unit->animator)
        unit->animator->SetBool(name, value);
    for (const auto& partner : currentContactTargets) {
        BaseUnit* unit = partner ? partner->baseUnit.get() : nullptr;
        if (unit && unit->animator)
            unit->animator->SetBool(name, !value);
    }
}

// Contact is kept on both sides, and adding a partner twice has no effect. In a trio the third
// member is joined to each of the other two in turn.
void ImageTargetItem::join(ImageTargetItem& other) {
    auto add = [](ImageTargetItem& to, ImageTargetItem& who) {
        if (std::find(to.currentContactTargets.begin(), to.currentContactTargets.end(), &who) ==
            to.currentContactTargets.end())
            to.currentContactTargets.emplace_back(&who);
    };
    add(*this, other);
    add(other, *this);
}

// Clears the list and type itself as well, because stopContactAnim leaves them alone when no
// animation was playing, for instance in a trio still waiting for its third member.
void ImageTargetItem::clearContacts() {
    stopContactAnim();
    currentContactTargets.clear();
    currentContactType(CONTACT_TYPE::NONE);
}

// Asks whether this item can dunk a pass from `passer`. The result points into duoAlleyOops, which
// the next build replaces, so tryFormPair copies it.
const DuoAlleyOop* ImageTargetItem::alleyOopWith(const ImageTargetItem& passer) const {
    if (!canContact(CONTACT_TYPE::DUO_ALLEY_OOP) || !passer.playerConfig)
        return nullptr;
    auto it = std::find_if(duoAlleyOops->begin(), duoAlleyOops->end(),
                           [&](const DuoAlleyOop& p) { return passer.playerConfig->isNamed(p.Passer); });
    return it != duoAlleyOops->end() ? &*it : nullptr;
}

// Tries the kinds of contact in a fixed order: duo, alley-oop, trio, versus. The first that fits
// is taken, so two players with both a duo and a versus entry play the duo. Both items must have a
// playerConfig, as it is dereferenced unchecked. On success both sides hold the same entry and
// type, and this item leads.
bool ImageTargetItem::tryFormPair(ImageTargetItem& other) {
    const PlayerConfig* mine = &*playerConfig;
    const PlayerConfig* theirs = &*other.playerConfig;
    CONTACT_TYPE formed = CONTACT_TYPE::NONE;
    currentDuo.reset();
    currentDuoAlleyOop.reset();
    currentTrio.reset();
    currentVersusInfo.reset();
    if (canContact(CONTACT_TYPE::DUO) && other.canContact(CONTACT_TYPE::DUO)) {
        auto it =
            std::find_if(duos->begin(), duos->end(), [&](const Duo& d) { return d.canDuo(mine, theirs); });
        if (it != duos->end()) {
            currentDuo = other.currentDuo = *it;
            formed = CONTACT_TYPE::DUO;
        }
    }
    // Only the dunker's check forms an alley-oop: its list holds the pairs in which it dunks.
    if (const DuoAlleyOop* pair = formed == CONTACT_TYPE::NONE ? alleyOopWith(other) : nullptr) {
        currentDuoAlleyOop = other.currentDuoAlleyOop = *pair;
        formed = CONTACT_TYPE::DUO_ALLEY_OOP;
    }
    if (formed == CONTACT_TYPE::NONE && canContact(CONTACT_TYPE::TRIO) &&
        other.canContact(CONTACT_TYPE::TRIO)) {
        auto it = std::find_if(trios->begin(), trios->end(),
                               [&](const Trio& t) { return t.canTrio(mine, theirs); });
        if (it != trios->end()) {
            currentTrio = other.currentTrio = *it;
            formed = CONTACT_TYPE::TRIO;
        }
    }
    if (formed == CONTACT_TYPE::NONE && other.canContact(CONTACT_TYPE::VERSUS) && versusInfos) {
        auto it = std::find_if(versusInfos->begin(), versusInfos->end(),
                               [&](const VersusInfo& v) { return v.check(*theirs); });
        if (it != versusInfos->end() && mine->NAME != theirs->NAME) {
            currentVersusInfo = other.currentVersusInfo = *it;
            formed = CONTACT_TYPE::VERSUS;
        }
    }
    if (formed == CONTACT_TYPE::NONE)
        return false;
    currentContactType(formed);
    other.currentContactType(formed);
    join(other);
    // Comes after join, since the partner gets its opposite value through the list that join
    // fills.
    setContactBool(PARAMS::BOOL::IS_DUO_MASTER, true);
    return true;
}

// Adds this item to a trio that `member` has already begun with someone else. It is called once
// per candidate, so the third player joins both existing members during the same check.
bool ImageTargetItem::tryJoinTrio(ImageTargetItem& member) {
    if (!playerConfig || !isContactReady() || !trios || trios->empty())
        return false;
    if (member.currentContactType() != CONTACT_TYPE::TRIO || !member.currentTrio || !member.playerConfig)
        return false;
    // Refuses when this player is already among the member's partners. That covers repeated checks
    // by an item that has joined, as well as a second target of the same player.
    for (const auto& partner : member.currentContactTargets) {
        if (partner && partner->sameConfig(*this))
            return false;
    }
    if (!member.currentTrio->canTrio(&*playerConfig, &*member.playerConfig))
        return false;
    currentContactType(CONTACT_TYPE::TRIO);
    currentTrio = member.currentTrio;
    join(member);
    // A newcomer does not lead yet; UpdateContactTargets gives it the lead once it has two
    // partners.
    if (BaseUnit* unit = baseUnit.get(); unit && unit->animator)
        unit->animator->SetBool(PARAMS::BOOL::IS_DUO_MASTER, false);
    return true;
}

// One contact check for this item: dissolve what no longer holds, look for new partners, then
// start or keep up the animation.
void ImageTargetItem::UpdateContactTargets() {
    const float distance = contactDistance();
    const Vector3 here = transform().position();

    const bool partnerLost =
        std::any_of(currentContactTargets.begin(), currentContactTargets.end(),
                    [](const Ref<ImageTargetItem>& p) { return !p || !p->trackingFound(); });
    // All partners must be out of range, not just one. With a range of 3 and partners at 2 and 5,
    // the group holds; at 4 and 5 it breaks up. For an empty list this is true as well, and the
    // clearing below then just resets the state.
    const bool allFar =
        std::all_of(currentContactTargets.begin(), currentContactTargets.end(), [&](const auto& p) {
            return !p || Vector3::Distance(here, p->transform().position()) > distance;
        });
    if (partnerLost || allFar) {
        // Works on a copy, because clearing a partner stops the animation of the whole group and
        // empties this item's own list during the loop.
        const auto partners = currentContactTargets;
        for (const auto& partner : partners) {
            if (ImageTargetItem* p = partner.get())
                p->clearContacts();
        }
        clearContacts();
    }

    // Members of a running trio stop here, because their figures are switched off. The check for
    // lost or distant partners above still runs for them, which is how the trio ends.
    if (!isContactReady())
        return;

    if (canContact(CONTACT_TYPE::ANY)) {
        ARViewManager* view = ARViewManager::instance.get();
        // A copy again, so that the list may change while candidates are being examined.
        const auto candidates = view ? view->trackingTargets : std::vector<Ref<ImageTargetItem>>{};
        for (const auto& candidate : candidates) {
            ImageTargetItem* other = candidate.get();
            // NOTE: a passer takes part through the dunker's entries even when it has no list of its own;
            // asking it for one of its own would keep such a passer out of every alley-oop.
            if (!other || other == this || !other->playerConfig || sameConfig(*other) ||
                !other->isContactReady() || !(other->canContact(CONTACT_TYPE::ANY) || alleyOopWith(*other)))
                continue;
            if (Vector3::Distance(here, other->transform().position()) > distance)
                continue;
            // A free candidate can only pair with an item that is free itself. A third player is
            // thus not pulled in by the pair but joins through its own check, in the branch below.
            if (other->currentContactTargets.empty()) {
                if (!currentContactTargets.empty())
                    continue;
                if (tryFormPair(*other))
                    break;
            } else {
                tryJoinTrio(*other);
            }
        }
    }

    // Alone again: leftovers of an animation are removed, and the figure may react to a trigger
    // target instead.
    if (currentContactTargets.empty()) {
        stopContactAnim();
        checkContactAnimTrigger();
        return;
    }

    BaseUnit* unit = baseUnit.get();
    // Numbers the figures before the animation starts: this one is 0, its partners 1, 2 and so on
    // in list order. While it plays, the numbers stay as they are.
    if (!unit->IsContactAnim && unit->animator) {
        unit->animator->SetInteger(PARAMS::INT::CONTACT_INDEX, 0);
        int index = 1;
        for (const auto& partner : currentContactTargets) {
            BaseUnit* other = partner ? partner->baseUnit.get() : nullptr;
            if (other && other->animator)
                other->animator->SetInteger(PARAMS::INT::CONTACT_INDEX, index);
            ++index;
        }
    }

    if (currentContactType() != CONTACT_TYPE::TRIO) {
        startContactAnimCoroutine();
        // Once the opening turn is over, the figure is turned to its opponent on every check with
        // no duration, so it keeps facing it while the targets are moved about.
        if (currentContactType() == CONTACT_TYPE::VERSUS && !isStartingContactAnim && unit->IsContactAnim) {
            ImageTargetItem* first = firstContactTarget();
            if (BaseUnit* facing = first ? first->baseUnit.get() : nullptr)
                Utils::TweenRotateToTarget(unit->transform(), facing->transform(), 0);
        }
    } else if (currentContactTargets.size() > 1) {
        // A trio waits until this item knows two partners. The item that starts it takes the lead
        // just before, because trioStart reads that flag to decide who builds the stage.
        setContactBool(PARAMS::BOOL::IS_DUO_MASTER, true);
        startContactAnimCoroutine();
    }
}

// ---- Contact animation ----

void ImageTargetItem::startContactAnimCoroutine() {
    BaseUnit* unit = baseUnit.get();
    if (!unit || unit->IsContactAnim)
        return;
    if (contactAnimCoroutine)
        StopRoutine(contactAnimCoroutine);
    unit->IsContactAnim = true;
    contactAnimCoroutine = StartRoutine(contactAnim(this));
    stopReaction();
    // Each partner starts its own routine; the mark above ends the recursion.
    const auto partners = currentContactTargets;
    for (const auto& partner : partners) {
        if (ImageTargetItem* p = partner.get())
            p->startContactAnimCoroutine();
    }
}

// Runs once per member, so the two figures of a pair each go through it with `other` being their
// counterpart. isStartingContactAnim stays set until the figure has been placed and triggered.
Routine ImageTargetItem::contactAnim(Ref<ImageTargetItem> self) {
    self->isStartingContactAnim = true;
    Ref<ImageTargetItem> first = self->firstContactTarget();
    Ref<BaseUnit> own = self->baseUnit;
    Ref<BaseUnit> other = first ? first->baseUnit : Ref<BaseUnit>();
    if (own && other) {
        own->playIdle();
        // Starts from a known pose; this also ends an older tween before a new one begins.
        self->restingPose(*own);
        switch (self->currentContactType()) {
        case CONTACT_TYPE::DUO: {
            Utils::TweenRotateToTarget(own->transform(), other->transform(), DUO_ROTATE_DURATION);
            co_await seconds(DUO_ROTATE_DURATION);
            if (!self || !own || !other || !first)
                co_return;
            // Only the figure that does not lead moves over; the leader stays on its target.
            if (own->animator && !own->animator->GetBool(PARAMS::BOOL::IS_DUO_MASTER)) {
                Transform& partnerFigure = other->transform();
                // The spot lies ahead of the partner along its forward axis. With the partner at
                // local zero and a contact distance of 2, it is (0, 0, 2) in the partner figure's
                // space, taken to world space and then into the partner target's space.
                const Vector3 world = partnerFigure.TransformPoint(partnerFigure.localPosition +
                                                                   Vector3{0, 0, contactDistance()});
                const Vector3 local = first->transform().InverseTransformPoint(world);
                if (GameObject* root = first->rootObject.get())
                    own->gameObject().setParent(root);
                own->transform().localPosition = local;
                own->transform().LookAt(partnerFigure.position(), partnerFigure.up());
            }
            if (own->animator && self->currentDuo) {
                // The count goes in before the trigger, so the animator already has it when the
                // trigger takes effect.
                own->animator->SetInteger(PARAMS::INT::ANIM_COUNT, self->currentDuo->DuoAnimCount());
                own->triggerAnimation(self->currentDuo->trigger);
            }
            break;
        }
        case CONTACT_TYPE::DUO_ALLEY_OOP:
            // The appear effect is held back while the figure moves to the stage, and allowed
            // again once the animation has been triggered.
            own->disableAppearVFX = true;
            co_await alleyOopPlacement(self);
            if (!self || !own)
                co_return;
            own->triggerAnimation(PARAMS::TRIGGERS::DUO_ALLEY_OOP);
            own->disableAppearVFX = false;
            break;
        case CONTACT_TYPE::VERSUS:
            Utils::TweenRotateToTarget(own->transform(), other->transform(), DUO_ROTATE_DURATION);
            co_await seconds(DUO_ROTATE_DURATION);
            if (!self || !own)
                co_return;
            // Without a versus entry the general versus trigger is used.
            own->triggerAnimation(self->currentVersusInfo ? self->currentVersusInfo->trigger
                                                          : std::string(PARAMS::TRIGGERS::VERSUS));
            break;
        case CONTACT_TYPE::TRIO:
            own->disableAppearVFX = true;
            co_await trioStart(self);
            if (!self || !own)
                co_return;
            own->disableAppearVFX = false;
            break;
        default:
            break;
        }
    }
    self->isStartingContactAnim = false;
    co_await nextFrame();
}

// The leader builds one stage for both figures and places them on it. The partner only waits: its
// 0.2 s outlast the leader's 0.1 s, so it has been placed by the time it triggers its own
// animation.
Routine ImageTargetItem::alleyOopPlacement(Ref<ImageTargetItem> self) {
    Ref<BaseUnit> own = self->baseUnit;
    const bool leads = own && own->animator && own->animator->GetBool(PARAMS::BOOL::IS_DUO_MASTER);
    if (!leads || self->contactAnimStage) {
        co_await seconds(0.2f);
        co_return;
    }
    self->createContactAnimStage();
    Ref<GameObject> stage = self->contactAnimStage;
    stage->SetActive(false);
    co_await seconds(0.1f);
    // The contact may have been stopped during the wait, and the stage would have been destroyed
    // with it.
    if (!self || !stage || !own)
        co_return;
    stage->SetActive(true);
    Ref<ImageTargetItem> first = self->firstContactTarget();
    Ref<BaseUnit> other = first ? first->baseUnit : Ref<BaseUnit>();
    if (!first || !other)
        co_return;
    const Camera* camera = Camera::main();
    const Vector3 cameraPosition = camera ? camera->transform().position() : Vector3::zero();
    const Vector3 cameraForward = camera ? camera->transform().forward() : Vector3::forward();
    auto angle = [&](const ImageTargetItem& item) {
        return signedAngleAboutUp(item.transform().position() - cameraPosition, cameraForward);
    };
    // A tile seen upside down swaps what the camera's left and right mean for it.
    const bool upsideDown = Vector3::Dot(self->transform().up(), Vector3{0, -1, 0}) > 0;
    // With the camera at the origin looking along (0, 0, 1), an own target at (-1, 0, 1) measures
    // +45 and a partner at (1, 0, 1) measures -45. As 45 >= -45, `left` is true: the own figure
    // goes to x = 1 on the stage and the partner to x = -1.
    const bool left = upsideDown ? angle(*self) < angle(*first) : angle(*self) >= angle(*first);
    own->gameObject().setParent(stage.get());
    own->transform().localPosition = {left ? 1.0f : -1.0f, 0, 0};
    own->transform().localRotation = Quaternion::identity();
    other->gameObject().setParent(stage.get());
    other->transform().localPosition = {left ? -1.0f : 1.0f, 0, 0};
    other->transform().localRotation = Quaternion::identity();
    self->setContactBool(PARAMS::BOOL::IS_DUO_MASTER, true);
    // The partner receives the opposite value, so the two animators always disagree about the
    // side.
    self->setContactBool(PARAMS::BOOL::IS_DUO_ALLEY_OOP_LEFT, left);
}

// The leader loads a combined figure onto a shared stage; the other members only hide their own
// figures.
Routine ImageTargetItem::trioStart(Ref<ImageTargetItem> self) {
    Ref<BaseUnit> own = self->baseUnit;
    const bool leads = own && own->animator && own->animator->GetBool(PARAMS::BOOL::IS_DUO_MASTER);
    ARAssetManager* assets = ARAssetManager::instance.get();
    if (leads && !self->contactAnimStage && assets) {
        self->createContactAnimStage();
        Ref<GameObject> stage = self->contactAnimStage;
        // The stage is registered as the user of this load, not the item. stopContactAnim
        // therefore has to sign off that same stage before destroying it.
        self->loadTrioHandle = assets->getLoadPlayerHandle(TRIO_STAGE_NAME, stage.get());
        PlayerLoadManager::HandlePtr handle = self->loadTrioHandle;
        if (handle->loadHandle.isValid())
            co_await handle->loadHandle.operation();
        if (!self || !stage)
            co_return;
        if (const Prefab* figure = handle->Result()) {
            GameObject* object = Instantiate(*figure, stage.get());
            if (BaseTrio* trio = object ? object->GetComponent<BaseTrio>() : nullptr) {
                self->currentBaseTrio = trio;
                if (self->currentTrio)
                    trio->currentTrio(*self->currentTrio);
                trio->addTarget(*self);
                for (const auto& partner : self->currentContactTargets) {
                    if (partner)
                        trio->addTarget(*partner);
                }
            }
        } else {
            Log::warning(self->targetName() + ": no trio figure " + TRIO_STAGE_NAME);
        }
    }
    // The combined figure stands in for all three.
    if (BaseUnit* unit = self->baseUnit.get())
        unit->gameObject().SetActive(false);
}

// Makes an empty object midway between all members, turned towards the camera. It is a child of
// this item, which also owns it and destroys it in stopContactAnim.
void ImageTargetItem::createContactAnimStage() {
    std::vector<std::string> names;
    Vector3 sum = transform().position();
    int count = 1;
    for (const auto& partner : currentContactTargets) {
        if (!partner)
            continue;
        names.push_back(partner->gameObject().name());
        sum = sum + partner->transform().position();
        ++count;
    }
    GameObject& stage = GameObject::Create(std::string(contactTypeName(currentContactType())) +
                                               " Stage: " + Utils::JoinString(" - ", names),
                                           &gameObject());
    Transform& t = stage.transform();
    // The mean position: for targets at (0, 0, 0) and (2, 0, 0) the sum is halved to (1, 0, 0).
    // Partners that are gone are left out of both the sum and the count.
    t.setPosition(sum * (1.0f / static_cast<float>(count)));
    t.localRotation = Quaternion::identity();
    if (const Camera* camera = Camera::main()) {
        const Vector3 turn = Utils::getLookAngle(t, camera->transform().position());
        // Only the turn about the vertical is used, so a camera looking from above does not tilt
        // the stage.
        t.setLocalEulerAngles(t.localEulerAngles() + Vector3{0, turn.y, 0});
    }
    contactAnimStage = &stage;
}

// Lets a single HVL player react to the presence of another tracked target whose config names a
// trigger. Distance plays no part here, and the first such target in the view's list is used.
void ImageTargetItem::checkContactAnimTrigger() {
    BaseUnit* unit = baseUnit.get();
    if (!unit || !playerConfig || playerConfig->GAME != GAMES::HVL || !playerConfig->IS_PLAYER ||
        !currentContactTargets.empty())
        return;
    const ImageTargetItem* trigger = nullptr;
    if (ARViewManager* view = ARViewManager::instance.get()) {
        for (const auto& target : view->trackingTargets) {
            const ImageTargetItem* other = target.get();
            if (other && other != this && other->trackingFound() && other->playerConfig &&
                !other->playerConfig->contactAnimTrigger.empty()) {
                trigger = other;
                break;
            }
        }
    }
    // Acts on changes only: the animation is triggered once when a trigger target appears, and the
    // figure goes idle once when none is left. Swapping one trigger target for another in between
    // does not start it anew.
    if (!_isContactAnimTriggered && trigger) {
        _isContactAnimTriggered = true;
        unit->triggerAnimation(trigger->playerConfig->contactAnimTrigger);
    } else if (_isContactAnimTriggered && !trigger) {
        unit->playIdle();
        _isContactAnimTriggered = false;
    }
}

// Returns to idle only if a reaction was running, so calling it does not disturb a figure doing
// something else.
void ImageTargetItem::stopReaction() {
    if (!_isContactAnimTriggered)
        return;
    _isContactAnimTriggered = false;
    if (BaseUnit* unit = baseUnit.get())
        unit->playIdle();
}

// Ends the contact for the whole group, starting from any member. Each member clears its mark
// before it turns to its partners, so the calls back and forth between them come to an end.
void ImageTargetItem::stopContactAnim() {
    BaseUnit* unit = baseUnit.get();
    if (!unit || !unit->IsContactAnim)
        return;
    // A trio member was switched off by trioStart and has to be visible again before it goes idle.
    unit->gameObject().SetActive(true);
    unit->IsContactAnim = false;
    if (contactAnimCoroutine)
        StopRoutine(std::exchange(contactAnimCoroutine, {}));
    isStartingContactAnim = false;
    unit->playIdle();
    // Brings the figure back under its own root. Together with the partners' stops below, this
    // happens before the stage is destroyed; a figure still hanging on the stage would be
    // destroyed with it.
    restingPose(*unit);
    stopReaction();
    currentContactType(CONTACT_TYPE::NONE);
    const auto partners = currentContactTargets;
    for (const auto& partner : partners) {
        if (ImageTargetItem* p = partner.get())
            p->stopContactAnim();
    }
    // Only the member that built the stage has one; for the others this part does nothing.
    if (GameObject* stage = contactAnimStage.get()) {
        if (loadTrioHandle)
            loadTrioHandle->removeUser(*stage);
        Engine::current().Destroy(stage);
    }
    contactAnimStage = nullptr;
    loadTrioHandle.reset();
    currentBaseTrio = nullptr;
    currentContactTargets.clear();
    currentContactType(CONTACT_TYPE::NONE);
}

// ---- Video ----

void ImageTargetItem::addVideoButtons(BaseUnit& unit) {
    if (videoButtons || !(videoRef.isSet() || unit.videoClip.isSet()))
        return;
    ARAssetManager* assets = ARAssetManager::instance.get();
    GameObject* root = rootObject.get();
    if (!assets || !root)
        return;
    BadgeManager* badges = badgeManager.get();
    Transform* slot = badges ? badges->getBadgeTrans(BADGE::BAGE_TYPE::VIDEO) : nullptr;
    // Without a video slot on the badge ring, the buttons hang directly on the root.
    GameObject* object = assets->instantiate(assets->videoButtonPrefab, slot ? &slot->gameObject() : root);
    ARVideoButtons* buttons = object ? object->GetComponentInChildren<ARVideoButtons>(true) : nullptr;
    // A prefab without the button component is of no use here and is removed at once instead of
    // being left in the scene.
    if (!buttons) {
        if (object)
            Engine::current().Destroy(object);
        return;
    }
    // The scene's video template is the one the buttons make their video from.
    buttons->videoPrefab = assets->videoPrefab;
    buttons->initWithVideoRef(videoRef.isSet() ? videoRef : unit.videoClip, root->transform(), muteVideo);
    videoButtons = buttons;
}

// Looks at the whole hierarchy, so buttons beneath a hidden parent do not count as showing.
bool ImageTargetItem::videoButtonsShowing() const {
    const ARVideoButtons* buttons = videoButtons.get();
    return buttons && buttons->gameObject().activeInHierarchy();
}

void ImageTargetItem::removeVideoButtons() {
    // The buttons release their loaded clip and take their video with them.
    if (ARVideoButtons* buttons = videoButtons.get())
        Engine::current().Destroy(&buttons->gameObject());
    videoButtons = nullptr;
}

} // namespace tromo
