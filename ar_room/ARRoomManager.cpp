/*
 * Loads one player's figure, lets the user place, scale and exchange it, and keeps the buttons in
 * step with it. AsyncInit loads the figure hidden and must have run before startRoom, which sets
 * the orientation and switches the per-frame button handling on. The figure's own active flag is
 * the shared state: hidden means waiting for a spot, shown means placed, and both LateUpdate and
 * ARTapToPlaceObject read it. OnPlaceButtonClicked turns waiting into placed, OnResetButtonClicked
 * turns it back, and reloadPlayer repeats the load for another player while keeping the old spot.
 */
#include "ar_room/ARRoomManager.h"

#include "app/MessagePopup.h"
#include "app/SceneMgr.h"
#include "app/Utils.h"
#include "ar_room/ARPlaneChanger.h"
#include "ar_room/ARTapToPlaceObject.h"
#include "ar_room/TromoAnywhereUI.h"
#include "data/ConfigManager.h"
#include "data/NameMatching.h"
#include "input/DragToRotate.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Services.h"
#include "platform/engine/Transform.h"
#include "platform/planes/ARSession.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "units/BaseUnit.h"
#include "versus/GamePlayManager.h"
#include "versus/PlayerListPopup.h"

namespace tromo {

using namespace platform;

// Set in Awake and read each frame by ARTapToPlaceObject to find the waiting figure.
Ref<ARRoomManager> ARRoomManager::Instance;

namespace {

constexpr const char* kVersionCanvas = "Version Canvas";

GamePlayManager* gamePlay() {
    return GamePlayManager::instance.get();
}

void setTutorial(ARTutorialState state) {
    if (GamePlayManager* manager = gamePlay())
        manager->SetTutorialStateIfPossible(state);
}

void setShown(GameObject* object, bool shown) {
    if (object)
        object->SetActive(shown);
}

} // namespace

void ARRoomManager::bind(TypeBuilder<ARRoomManager>& b) {
    b.TROMO_FIELD(arSession).TROMO_FIELD(arTapToPlaceObject).TROMO_FIELD(arPlaneChanger);
    b.TROMO_FIELD(currentCanvas)
        .TROMO_FIELD(canvases)
        .TROMO_FIELD(portraitObjects)
        .TROMO_FIELD(landscapeObjects);
    b.TROMO_FIELD(PortraitUI).TROMO_FIELD(LandscapeUI);
    b.TROMO_METHOD(choosePlayerButtonClicked)
        .TROMO_METHOD(OnPlaceButtonClicked)
        .TROMO_METHOD(OnScaleSliderChanged);
    b.TROMO_METHOD(OnResetButtonClicked).TROMO_METHOD(resetSession).TROMO_METHOD(OnBackBtnClick);
}

void ARRoomManager::Awake() {
    Instance = this;
}

// Chosen anew on every call, so callers should not keep the result across a change of orientation.
// It can be null, and the callers here check for that.
TromoAnywhereUI* ARRoomManager::ui() const {
    return (Utils::ARLandscape() ? LandscapeUI : PortraitUI).get();
}

bool ARRoomManager::isBusy() const {
    return Utils::hasPopup();
}

void ARRoomManager::setPlaceButton(bool shown) {
    if (TromoAnywhereUI* controls = ui())
        setShown(controls->placeButtonObject.get(), shown);
}

void ARRoomManager::setChoosePlayerButton(bool shown) {
    if (TromoAnywhereUI* controls = ui())
        setShown(controls->choosePlayerButtonObject.get(), shown);
}

void ARRoomManager::AsyncInit(std::function<void()> finishCallback) {
    StartRoutine(asyncInit(std::move(finishCallback)));
}

// Loads the figure for the tile held in AR_Room_Tile. With no tile, an unknown player or a failed
// load it still reaches the end and runs the callback, so a caller must check playerObject rather
// than take a figure for granted.
Routine ARRoomManager::asyncInit(std::function<void()> finishCallback) {
    GamePlayManager* manager = gamePlay();
    // A copy, so a change to the manager's tile during the load does not alter what this run is
    // working on.
    const std::optional<Tile> tile = manager ? manager->AR_Room_Tile : std::nullopt;
    bool figureMissing = false;
    if (tile) {
        const PlayerConfig* config = ConfigManager::getPlayerConfigByName(tile->Player);
        // The configuration is copied into the member, and the code after the load reads that
        // copy, not the pointer into ConfigManager. An unknown player clears it, which also makes
        // OnScaleSliderChanged do nothing.
        playerConfig = config ? std::optional<PlayerConfig>(*config) : std::nullopt;
        if (config) {
            if (TromoAnywhereUI* controls = ui(); controls && controls->placeText)
                controls->placeText->setText("Place\n" + tile->Player);
            if (GameObject* present = playerObject.get())
                Engine::current().Destroy(present);
            playerObject = nullptr;
            ContentCatalogue* content = services().content;
            if (content) {
                // Kept in a member because the handle outlives this routine: reloadPlayer and
                // OnDestroy release it.
                loadPlayerHandle = content->load<PrefabAsset>(playerConfig->NAME);
                const auto load = loadPlayerHandle.operation();
                co_await load;
                if (load.succeeded()) {
                    GameObject* figure = Instantiate(load.value()->prefab, nullptr);
                    playerObject = figure;
                    if (figure) {
                        auto& spin = figure->AddComponent<DragToRotate>();
                        spin.RotateSpeed = 360;
                        spin.swapAxis = Utils::ARLandscape();
                        if (auto* unit = figure->GetComponent<BaseUnit>())
                            unit->Init(*playerConfig, Utils::LevelFromTargetName(tile->Level));
                        // Gives the new figure the size the slider already shows. It reads both
                        // playerObject and playerConfig, so both must be set before this call.
                        OnScaleSliderChanged();
                        // Hidden is what marks the figure as waiting; left active, it would count
                        // as placed and no placement pose would be looked for.
                        figure->SetActive(false);
                    }
                    if (ARTapToPlaceObject* placing = arTapToPlaceObject.get())
                        placing->objectToPlace = load.value();
                } else {
                    Log::error("AR room: cannot load the figure " + playerConfig->NAME + ": " +
                               load.error().describe());
                    figureMissing = true;
                }
            } else {
                Log::error("AR room: no content catalogue for the figure " + playerConfig->NAME);
                figureMissing = true;
            }
        } else {
            // The figure's part is skipped for an unknown player, and closing the message leaves
            // the scene.
            MessagePopup::Create("", "Can not found: " + tile->Player + " - " + tile->Level, [] {
                if (SceneMgr* scenes = SceneMgr::instance.get())
                    scenes->Pop();
            });
        }
    }
    // Both buttons start hidden. LateUpdate brings up the place button when a spot is found, and
    // the choose button returns when a figure is placed or its load has failed.
    setPlaceButton(false);
    setChoosePlayerButton(false);
    if (ARPlaneChanger* planes = arPlaneChanger.get())
        planes->changeToFeathered();
    // A figure that cannot be loaded leaves an empty room, never the loading panel: the user may pick
    // another player or go back.
    if (figureMissing)
        setChoosePlayerButton(true);
    // The callback runs a frame later at the earliest, even when there was nothing to load.
    co_await nextFrame();
    if (finishCallback)
        finishCallback();
}

void ARRoomManager::startRoom(std::function<void()> finish) {
    GameObject* version = Engine::current().Find(kVersionCanvas);
    // Remembered so that OnDestroy can show the same object again.
    versionCanvasObject = version;
    setShown(version, false);
    const bool landscape = Utils::ARLandscape();
    Screen::setOrientation(landscape ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait);
    for (const auto& canvas : canvases)
        if (Canvas* shown = canvas.get())
            Utils::UpdateCanvasScaler(shown->GetComponent<CanvasScaler>());
    for (const auto& object : portraitObjects)
        setShown(object.get(), !landscape);
    for (const auto& object : landscapeObjects)
        setShown(object.get(), landscape);
    // From here on LateUpdate drives the place button and the notes; before this it handles just
    // the canvas.
    started_ = true;
    GamePlayManager* manager = gamePlay();
    // With a tile already chosen, asyncInit has dealt with its figure and the room is ready.
    // Otherwise the player list opens, and finish runs once that popup has been created, not when
    // a player is picked.
    if (manager && manager->AR_Room_Tile) {
        if (finish)
            finish();
        return;
    }
    changePlayer(std::move(finish));
}

void ARRoomManager::changePlayer(std::function<void()> finish) {
    // The popup may outlive the room, so its action holds a Ref and checks it. The tile passed to
    // the action is ignored: reloadPlayer ends up in asyncInit, which reads AR_Room_Tile, so the
    // choice must be stored there before this action runs.
    PlayerListPopup::Create([self = Ref<ARRoomManager>(this), finish](PlayerListPopup& popup) {
        popup.OnTileSelected = [self](const Tile&) {
            if (ARRoomManager* room = self.get())
                room->reloadPlayer();
        };
        if (finish)
            finish();
    });
}

void ARRoomManager::choosePlayerButtonClicked() {
    changePlayer(nullptr);
}

void ARRoomManager::reloadPlayer() {
    // Only a placed figure has a spot to hand over; one still waiting leaves the new one waiting too.
    std::optional<Pose> previous;
    // The pose has to be read before the figure is destroyed.
    if (GameObject* figure = playerObject.get()) {
        if (figure->activeSelf())
            previous = Pose{figure->transform().position(), figure->transform().rotation()};
        Engine::current().Destroy(figure);
    }
    playerObject = nullptr;
    // Released before AsyncInit, which stores the next figure's handle in the same member.
    loadPlayerHandle.release();
    AsyncInit([self = Ref<ARRoomManager>(this), previous] {
        ARRoomManager* room = self.get();
        if (!room)
            return;
        GameObject* figure = room->playerObject.get();
        // Without an earlier spot the new figure stays hidden and waits to be placed like the
        // first one. Without a figure there is nothing to put on the spot.
        if (!previous || !figure)
            return;
        // asyncInit has just hidden both buttons and set the planes to feathered for a waiting
        // figure. This puts the room into the state that OnPlaceButtonClicked leaves, but with the
        // old position and rotation.
        room->setPlaceButton(false);
        room->setChoosePlayerButton(true);
        figure->transform().setPosition(previous->position);
        figure->transform().setRotation(previous->rotation);
        figure->SetActive(true);
        if (ARPlaneChanger* planes = room->arPlaneChanger.get())
            planes->changeToTransparent();
    });
}

void ARRoomManager::LateUpdate() {
    // Comes before the started_ check, so an open popup switches the canvas off even while the
    // room is still loading.
    if (Canvas* canvas = currentCanvas.get())
        canvas->setEnabled(!isBusy());
    if (!started_)
        return;
    GameObject* figure = playerObject.get();
    const bool waiting = figure && !figure->activeSelf();
    const ARTapToPlaceObject* placing = arTapToPlaceObject.get();
    // The place button needs a hidden figure and a valid pose together. A placed figure, or a
    // camera that finds no suitable surface, takes the button away.
    const bool placeShown = waiting && placing && placing->placementPoseIsValid;
    TromoAnywhereUI* controls = ui();
    if (!controls)
        return;
    // Acts on a change alone, so the tutorial state is not set again every frame and a state set
    // elsewhere can stand.
    if (GameObject* button = controls->placeButtonObject.get();
        button && button->activeSelf() != placeShown) {
        button->SetActive(placeShown);
        setTutorial(placeShown ? ARTutorialState::TA_PLACE : ARTutorialState::NONE);
    }
    if (Text* notes = controls->notes.get())
        notes->gameObject().SetActive(waiting);
}

void ARRoomManager::OnPlaceButtonClicked() {
    // Hidden here rather than left to LateUpdate. LateUpdate would otherwise see the button change
    // and ask for the tutorial state NONE, right after TA_BACK was asked for below.
    setPlaceButton(false);
    setChoosePlayerButton(true);
    if (GameObject* figure = playerObject.get()) {
        Transform& placed = figure->transform();
        // The position alone is taken from the placement pose; the turn comes from the look angle
        // below.
        if (const ARTapToPlaceObject* placing = arTapToPlaceObject.get())
            placed.setPosition(placing->placementPose.position);
        figure->SetActive(true);
        // Must follow setPosition, because the look angle is worked out from the figure's
        // transform and the camera's position. The result is added to the angles the figure
        // already has.
        if (Camera* camera = Camera::main())
            placed.setLocalEulerAngles(placed.localEulerAngles() +
                                       Utils::getLookAngle(placed, camera->transform().position()));
    }
    if (ARPlaneChanger* planes = arPlaneChanger.get())
        planes->changeToTransparent();
    setTutorial(ARTutorialState::TA_BACK);
}

void ARRoomManager::OnScaleSliderChanged() {
    GameObject* figure = playerObject.get();
    TromoAnywhereUI* controls = ui();
    if (!playerConfig || !figure || !controls || !controls->scaleSlider)
        return;
    // One factor for all three axes, the player's height times the slider: a height of 2 with the
    // slider at 0.5 gives a scale of 1.
    figure->transform().localScale =
        Vector3::one() * (playerConfig->height() * controls->scaleSlider->value());
}

void ARRoomManager::OnResetButtonClicked() {
    // The figure is hidden, not destroyed, so it counts as waiting again and can be placed anew
    // without another load.
    setShown(playerObject.get(), false);
    setPlaceButton(false);
    setChoosePlayerButton(false);
    if (ARPlaneChanger* planes = arPlaneChanger.get())
        planes->changeToFeathered();
}

void ARRoomManager::resetSession() {
    // The figure goes back to waiting before the session is reset, so it does not stay on show
    // while the session starts over.
    OnResetButtonClicked();
    if (ARSession* session = arSession.get())
        session->Reset();
}

void ARRoomManager::OnBackBtnClick() {
    GamePlayManager* manager = gamePlay();
    // While the AR tutorial is available, going back is ignored until it has reached TA_BACK, the
    // state asked for when a figure is placed.
    if (manager && manager->IsARTutorialAvailable() && !manager->isARTutorialState(ARTutorialState::TA_BACK))
        return;
    if (SceneMgr* scenes = SceneMgr::instance.get())
        scenes->home();
    setTutorial(ARTutorialState::DONE);
}

void ARRoomManager::OnDestroy() {
    // Cleared just if it still points here, so a newer room that has already registered itself is
    // left alone.
    if (Instance.get() == this)
        Instance = nullptr;
    // Undoes what startRoom changed outside the room: the orientation and the hidden version
    // canvas. If startRoom never ran, the reference is empty and setShown does nothing.
    Screen::setOrientation(ScreenOrientation::Portrait);
    setShown(versionCanvasObject.get(), true);
    loadPlayerHandle.release();
}

} // namespace tromo
