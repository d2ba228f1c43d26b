/*
 * Plays the place-anywhere room inside the whole app, from pushing a tile at the sign-in screen to
 * leaving again. A test enters with or without a tile, moves the tracker's scripted camera and
 * lets frames pass; the tracker finds planes, the placing object turns them into a pose, and the
 * room shows its marker, buttons and figure accordingly. The checks read that state straight from
 * the room manager and the objects it holds. Whatever the room takes from outside, such as the
 * roster, the orientation preference or the tutorial, has to be set before enter().
 */
#include "app/MessagePopup.h"
#include "app/SceneMgr.h"
#include "app/Utils.h"
#include "ar_room/ARPlaneChanger.h"
#include "ar_room/ARRoomLoader.h"
#include "ar_room/ARRoomManager.h"
#include "ar_room/ARTapToPlaceObject.h"
#include "ar_room/TromoAnywhereUI.h"
#include "data/ConfigManager.h"
#include "data/PreferenceAccessors.h"
#include "platform/engine/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Services.h"
#include "platform/engine/Transform.h"
#include "platform/planes/ARPlaneManager.h"
#include "platform/planes/ARSession.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "roster_api/RosterManager.h"
#include "tests/app/ShellFixture.h"
#include "versus/GamePlayManager.h"
#include "versus/PlayerListItem.h"
#include "versus/PlayerListPopup.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace tromo;
using namespace tromo::platform;
using namespace tromo::testing;

namespace {

// Fills in the three fields these tests use and leaves the rest of the tile at its defaults.
Tile tile(std::string id, std::string player, std::string level) {
    Tile t;
    t._id = std::move(id);
    t.Player = std::move(player);
    t.Level = std::move(level);
    return t;
}

// The angle in degrees between two directions on the floor.
float headingDifference(Vector3 a, Vector3 b) {
    // Dropping the height compares headings alone: a camera looking down along (0, -0.8, 0.6) and
    // a marker pointing along (0, 0, 1) both flatten to the same direction and differ by 0
    // degrees. Neither direction may be vertical, as it would then have no heading left.
    a.y = b.y = 0;
    const float cosine = Vector3::Dot(a.normalized(), b.normalized());
    // Rounding can carry the dot product of two unit vectors slightly past 1, where acos gives
    // NaN, so it is clamped first.
    return std::acos(std::clamp(cosine, -1.0f, 1.0f)) * 180 / std::numbers::pi_v<float>;
}

// The room scene, entered from the sign-in screen with a roster of two players.
struct ARRoom : ShellFixture {
    // The roster has to be in place before a room is entered; the player list opened in the tests
    // is expected to offer these two players.
    void SetUp() override {
        Roster roster;
        roster.Tiles = {tile("z", "Zion Hart", "MVP"), tile("q", "Quentin Reyes", "BASIC")};
        RosterManager::instance->DemoTiles.reset();
        RosterManager::instance->setRosterResult(roster);
    }
    // Waits in two stages, first for the scene and then for the loader to be gone, because the
    // scene is already active while the loader is still at work. With no tile the room opens with
    // the player list on top.
    void enter(std::optional<Tile> with) {
        SceneMgr::instance->PushTromoAnywhere(std::move(with));
        ASSERT_TRUE(app->runUntilScene("Tromo Anywhere", 5));
        ASSERT_TRUE(app->runUntil([] { return !Engine::current().FindObjectOfType<ARRoomLoader>(true); }, 10))
            << "the loader finishes and takes the loading panel with it";
        EXPECT_FALSE(app->object("Loading Canvas/LoadingPanel"));
    }
    // This and the accessors below reach through the room's instance, so they may be used only
    // after enter() has brought the room up.
    ARRoomManager& room() const { return *ARRoomManager::Instance; }
    ARSession& session() const { return *room().arSession; }
    VirtualCamera& camera() const { return session().tracker().camera(); }
    ARTapToPlaceObject& placing() const { return *room().arTapToPlaceObject; }
    TromoAnywhereUI& controls() const { return *room().ui(); }
    // Null while the room has no figure, which differs from a figure that is there but inactive
    // because it waits to be placed.
    GameObject* figure() const { return room().playerObject.get(); }
    bool placeShown() const { return controls().placeButtonObject->activeSelf(); }
    bool chooseShown() const { return controls().choosePlayerButtonObject->activeSelf(); }
    bool markerShown() const { return placing().placementIndicator->activeSelf(); }
    // The scripted camera looks down at the open floor until the place button comes.
    void findFloor() {
        // From a height of 1.4, a ray 55 degrees down meets the floor 1.4 / tan 55° = 0.98 ahead,
        // so the view's centre lies near x = -1, z = -0.52.
        camera() = VirtualCamera{{-1, 1.4f, -1.5f}, 0, 55};
        // The buttons still show what the camera saw before it moved until the next frame.
        app->step();
        ASSERT_TRUE(app->runUntil([&] { return placeShown(); }, 5));
    }
    // Takes the first plane's material, inactive planes included, and gives null when no plane has
    // been found. The result is compared by pointer with the materials of the plane changer.
    MaterialPtr planeLook() const {
        auto renderers =
            session().GetComponentInChildren<ARPlaneManager>()->GetComponentsInChildren<MeshRenderer>(true);
        return renderers.empty() ? nullptr : renderers.front()->material();
    }
    // Picks a player as a user would: waits for the list, gives it a frame, turns on the matching
    // toggle and presses select. A name that is not in the list turns nothing on, and select then
    // merely closes the list, so callers wait for the new figure to know that the choice worked.
    void chooseInList(std::string_view player) {
        ASSERT_TRUE(app->runUntil([] { return PlayerListPopup::instance.alive(); }, 5));
        app->step();
        for (const auto& item : PlayerListPopup::instance->items)
            if (item->tile && item->tile->Player == player)
                item->toggle()->setIsOn(true);
        PlayerListPopup::instance->onSelectBtnClicked();
    }
};

TEST_F(ARRoom, TheFigureWaitsForAFloorAndIsPlacedFacingTheCamera) {
    enter(tile("z", "Zion Hart", "MVP"));
    ASSERT_TRUE(figure());
    EXPECT_FALSE(figure()->activeSelf()) << "hidden until placed";
    EXPECT_EQ(controls().placeText->text, "Place\nZion Hart");
    EXPECT_TRUE(controls().notes->gameObject().activeSelf());

    // Looking at the ceiling finds a plane, but nothing to stand on.
    camera() = VirtualCamera{{-1, 1.4f, -1.5f}, 0, -60};
    app->advance(1.5f);
    // A plane must have been found here; otherwise the missing marker and button would show only
    // that nothing was detected, not that a ceiling is refused.
    EXPECT_FALSE(session().tracker().planes().empty());
    EXPECT_FALSE(placing().placementPoseIsValid);
    EXPECT_FALSE(markerShown());
    EXPECT_FALSE(placeShown());

    findFloor();
    EXPECT_TRUE(markerShown());
    EXPECT_NEAR(placing().placementPose.position.y, 0.0f, 1e-3f);
    // While a figure waits to be placed the planes carry the feathered material; after placing, at
    // the end of this test, they turn transparent.
    EXPECT_EQ(planeLook(), room().arPlaneChanger->featheredPlaneMat);
    EXPECT_LT(headingDifference(placing().placementPose.rotation * Vector3::forward(), camera().forward()),
              0.5f)
        << "the marker looks the way the camera looks";

    // Walk aside before pressing, so that facing the camera is a real turn.
    camera().position.x = 0.2f;
    // The marker now points along heading -30, so a figure that faces the camera must stand at
    // heading 150, not at the marker's own.
    camera().yaw = -30;
    app->step();
    ASSERT_TRUE(app->runUntil([&] { return placeShown(); }, 5));
    // Saved before the press, while the marker still shows the pose the figure should take.
    const Vector3 spot = placing().placementPose.position;
    ASSERT_TRUE(app->click("Canvas/PortraitUI/PlaceButton"));
    app->step();
    ASSERT_TRUE(figure()->activeSelf());
    EXPECT_FALSE(placeShown());
    EXPECT_TRUE(chooseShown());
    EXPECT_FALSE(markerShown());
    EXPECT_FALSE(controls().notes->gameObject().activeSelf());
    // The tolerance allows for the pose moving a little between this reading and the press.
    EXPECT_NEAR(Vector3::Distance(figure()->transform().position(), spot), 0.0f, 0.05f);
    const Vector3 toCamera = Camera::main()->transform().position() - figure()->transform().position();
    EXPECT_LT(headingDifference(figure()->transform().forward(), toCamera), 1.0f)
        << "placed facing the camera";
    EXPECT_EQ(planeLook(), room().arPlaneChanger->transparentPlaneMat);
}

TEST_F(ARRoom, ARayMeetingAWallFirstGivesNoPoseEvenWithTheFloorBehind) {
    enter(tile("z", "Zion Hart", "MVP"));
    // Swaps in a tracker with a room of its own. The partition stands at z = 1, reaches from the
    // floor up to y = 1 and faces the camera, with floor on both sides of it.
    session().tracker() = PlaneTracker(SimulatedRoom::fromJson(nlohmann::json::parse(R"({
        "surfaces": [
            { "name": "floor", "kind": "floor", "center": [0, 0, 0], "size": [10, 10] },
            { "name": "partition", "kind": "wall", "center": [0, 0.5, 1], "size": [1, 1], "normal": [0, 0, -1] }
        ] })"))
                                           .value());
    // The floor is seen on both sides of the partition from high above it, then the partition from in front.
    camera() = VirtualCamera{{0, 4, 1}, 0, 89};
    app->advance(1.5f);
    // From height 1.6 and 1.5 before the partition, a ray 40 degrees down reaches it at 1.6 - 1.5
    // · tan 40° = 0.34, so the partition is in view while time passes for it to be detected.
    camera() = VirtualCamera{{0, 1.6f, -0.5f}, 0, 40};
    app->advance(2);
    // At 25 degrees the ray meets the partition at height 0.90, just below its top, and would
    // reach the floor behind it at z = 2.93. That gives the two hits, the wall first.
    camera().pitch = 25;
    app->step(2);
    ASSERT_EQ(placing().hits.size(), 2u);
    EXPECT_EQ(placing().hits[1].alignment, PlaneAlignment::HorizontalUp)
        << "the floor lies behind the partition";
    // The first hit alone decides: the usable floor in second place must not be taken, or the
    // figure would be put behind the wall.
    EXPECT_FALSE(placing().placementPoseIsValid);
    EXPECT_FALSE(markerShown());
    EXPECT_FALSE(placeShown());
    EXPECT_TRUE(controls().notes->gameObject().activeSelf());

    // At 50 degrees the ray reaches the floor at z = 0.84, in front of the partition at z = 1, so
    // the floor is now the first hit.
    camera().pitch = 50;
    app->step(2);
    EXPECT_TRUE(placing().placementPoseIsValid);
    EXPECT_TRUE(placeShown());
}

TEST_F(ARRoom, TheSliderScalesTheFigureByThePlayersHeight) {
    enter(tile("q", "Quentin Reyes", "BASIC"));
    ASSERT_TRUE(room().playerConfig);
    // Pins the height the first expected scale rests on. The figure is scaled by slider · HEIGHT /
    // 2, so 0.5 at a height of 2.0 gives 0.5.
    ASSERT_EQ(room().playerConfig->HEIGHT, "2.0");
    controls().scaleSlider->setValue(0.5f);
    EXPECT_FLOAT_EQ(figure()->transform().localScale.x, 0.5f);
    EXPECT_EQ(figure()->transform().localScale, Vector3::one() * 0.5f);
    // Changed before the slider moves, since the scale is worked out when the slider changes: 1.2
    // · 3.0 / 2 = 1.8.
    room().playerConfig->HEIGHT = "3.0";
    controls().scaleSlider->setValue(1.2f);
    EXPECT_FLOAT_EQ(figure()->transform().localScale.y, 1.8f);
}

TEST_F(ARRoom, AnExchangedPlayerStandsWherePlacedAndBeforePlacingItWaits) {
    enter(tile("z", "Zion Hart", "MVP"));
    findFloor();
    ASSERT_TRUE(app->click("Canvas/PortraitUI/PlaceButton"));
    app->step();
    // Kept for comparing addresses. Once the player has been exchanged it must not be
    // dereferenced, as the room no longer holds that figure.
    GameObject* first = figure();
    // An angle that facing the camera would not produce, so finding it on the next figure shows
    // that the rotation was carried over.
    first->transform().setLocalEulerAngles({0, 73, 0});
    const Vector3 spot = first->transform().position();

    room().choosePlayerButtonClicked();
    chooseInList("Quentin Reyes");
    // The new figure arrives some frames after the choice. The wait also asks for it to be active,
    // because an exchange after placing needs no second press of the place button.
    ASSERT_TRUE(app->runUntil([&] { return figure() && figure() != first && figure()->activeSelf(); }, 5));
    EXPECT_EQ(figure()->transform().position(), spot);
    EXPECT_NEAR(figure()->transform().eulerAngles().y, 73.0f, 0.01f);
    EXPECT_EQ(controls().placeText->text, "Place\nQuentin Reyes");
    EXPECT_TRUE(chooseShown());
    EXPECT_FALSE(placeShown());
    EXPECT_EQ(planeLook(), room().arPlaneChanger->transparentPlaneMat);

    // After a reset nothing stands: the next player waits to be placed, whatever the old one's spot.
    room().resetSession();
    app->step(2);
    EXPECT_EQ(session().GetComponentInChildren<ARPlaneManager>()->trackableCount(), 0);
    // Read after the reset, so that the wait below ends only when a different figure has come.
    // Unlike the first exchange it does not wait for an active figure, since this one has to stay
    // hidden.
    GameObject* second = figure();
    room().choosePlayerButtonClicked();
    chooseInList("Zion Hart");
    ASSERT_TRUE(app->runUntil([&] { return figure() && figure() != second; }, 5));
    app->step();
    EXPECT_FALSE(figure()->activeSelf());
    EXPECT_FALSE(chooseShown());
    // The reset dropped the planes, so the floor has to be found again. The new planes must be
    // feathered, though the last ones before the reset were transparent.
    findFloor();
    EXPECT_EQ(planeLook(), room().arPlaneChanger->featheredPlaneMat)
        << "planes found anew look as the room is";
}

TEST_F(ARRoom, WithoutATileThePlayerListOpensAndClosingItLeavesAnEmptyRoom) {
    enter(std::nullopt);
    ASSERT_TRUE(PlayerListPopup::instance);
    app->step();
    EXPECT_FALSE(room().currentCanvas->enabled()) << "the room's controls step back while the list is up";
    // Select with no player chosen closes the list without a figure and gives the room its
    // controls back.
    PlayerListPopup::instance->onSelectBtnClicked();
    app->step(2);
    EXPECT_FALSE(PlayerListPopup::instance);
    EXPECT_EQ(app->activeSceneName(), "Tromo Anywhere");
    EXPECT_TRUE(room().currentCanvas->enabled());
    camera() = VirtualCamera{{-1, 1.4f, -1.5f}, 0, 55};
    // Time simply passes here instead of calling findFloor(), which waits for a place button that
    // does not come without a figure. The planes checked next show that the floor itself was
    // found.
    app->advance(2);
    EXPECT_FALSE(session().tracker().planes().empty());
    EXPECT_FALSE(figure());
    EXPECT_FALSE(markerShown());
    EXPECT_FALSE(placeShown());
    EXPECT_FALSE(controls().notes->gameObject().activeSelf());
}

TEST_F(ARRoom, WithTheTutorialRunningTheBackButtonWorksOnlyInItsBackStep) {
    GamePlayManager& gamePlay = *GamePlayManager::instance;
    // Started before the room is entered, so that the room meets a tutorial already running.
    gamePlay.InitARTutorialIfAvailable();
    ASSERT_TRUE(gamePlay.IsARTutorialAvailable());
    enter(tile("z", "Zion Hart", "MVP"));
    findFloor();
    EXPECT_TRUE(gamePlay.isARTutorialState(ARTutorialState::TA_PLACE)) << "the place button came";

    room().OnBackBtnClick();
    // Several frames go by, so that a scene change set off by the press would have time to show.
    app->step(3);
    EXPECT_EQ(app->activeSceneName(), "Tromo Anywhere");
    ASSERT_TRUE(placeShown());
    ASSERT_TRUE(app->click("Canvas/PortraitUI/PlaceButton"));
    app->step();
    // Placing the figure moves the tutorial from TA_PLACE to TA_BACK, the step in which the back
    // button is let through.
    EXPECT_TRUE(gamePlay.isARTutorialState(ARTutorialState::TA_BACK));
    room().OnBackBtnClick();
    EXPECT_FALSE(gamePlay.IsARTutorialAvailable()) << "done for good";
    EXPECT_FALSE(Utils::ARTutorial());
    EXPECT_TRUE(app->runUntilScene("Login", 5)) << "home, which is the sign-in screen here";
}

TEST_F(ARRoom, APlayerWithoutConfigurationIsReportedAndClosingLeavesTheRoom) {
    // This name has no player configuration, so the room comes up with a message in place of a
    // figure. The message names both the player and the level.
    enter(tile("n", "Nobody Ofthatname", "MVP"));
    ASSERT_TRUE(MessagePopup::instanceObject);
    EXPECT_EQ(MessagePopup::instanceObject->messageText->text, "Can not found: Nobody Ofthatname - MVP");
    EXPECT_FALSE(figure());
    // Destroying the message stands for the user closing it, and that alone has to take the app
    // out of the room.
    Engine::current().Destroy(&MessagePopup::instanceObject->gameObject());
    EXPECT_TRUE(app->runUntil([&] { return app->activeSceneName() != "Tromo Anywhere"; }, 5));
}

TEST_F(ARRoom, AFigureThatCannotBeLoadedLeavesAnEmptyRoomToChooseAgain) {
    // Guards the premise: without a configuration the room would report the player and be left, as
    // in the test above, instead of failing to load a figure.
    ASSERT_TRUE(ConfigManager::getPlayerConfigByName("Court Tile"))
        << "a configuration the pack has no figure for";
    enter(tile("c", "Court Tile", "BASIC"));
    EXPECT_FALSE(figure());
    // The choose button is the way out of a failed load: the room stays open and another player
    // can be picked.
    EXPECT_TRUE(chooseShown());
    EXPECT_TRUE(app->logged("AR room: cannot load the figure Court Tile"));
    room().choosePlayerButtonClicked();
    chooseInList("Zion Hart");
    EXPECT_TRUE(app->runUntil([&] { return figure() != nullptr; }, 5));
}

TEST_F(ARRoom, TheLightFollowsTheEstimatesAndKeepsWhatAFrameLacks) {
    enter(tile("z", "Zion Hart", "MVP"));
    Light* light = Light::main();
    ASSERT_TRUE(light);
    // A reference into the tracker, so it is read only before the tracker is replaced further
    // down.
    const LightEstimate& estimate = session().tracker().lightEstimate();
    EXPECT_FLOAT_EQ(light->intensity, *estimate.averageBrightness);
    EXPECT_EQ(light->colorTemperature, 5200.0f);
    EXPECT_EQ(light->color, *Color::fromHex("#FFF4E8"));
    // A dot product above 0.999 keeps the two directions within about 2.6 degrees of each other.
    EXPECT_GT(Vector3::Dot(light->transform().forward(), *estimate.mainLightDirection), 0.999f);

    // The new room gives a brightness beyond the upper limit and neither a temperature nor a
    // colour, so one frame tests both the clamping and the keeping of old values.
    session().tracker() =
        PlaneTracker(SimulatedRoom::fromJson(
                         nlohmann::json::parse(R"({ "surfaces": [], "light": { "brightness": 3.5 } })"))
                         .value());
    app->step();
    EXPECT_EQ(light->intensity, 1.0f) << "clamped";
    EXPECT_EQ(light->colorTemperature, 5200.0f) << "no estimate, the last value stays";
    EXPECT_EQ(light->color, *Color::fromHex("#FFF4E8"));
}

TEST_F(ARRoom, InLandscapeTheRoomTurnsTheScreenAndLeavingPutsEverythingBack) {
    // The app's version overlay, which the start-up scene leaves over every scene.
    GameObject* overlay = Engine::current().Find("Version Canvas");
    ASSERT_TRUE(overlay);
    // Unlike the raw pointer, the Ref can be asked after each scene change whether the overlay
    // still exists.
    const Ref<GameObject> version(overlay);
    const Text* label = overlay->GetComponentInChildren<Text>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, "v" + services().device->appVersion());
    // The room reads the preference as it comes up, so it is set before entering.
    Utils::setARLandscape(true);
    enter(tile("z", "Zion Hart", "MVP"));
    ASSERT_TRUE(version);
    EXPECT_FALSE(version->activeSelf()) << "the version overlay stays out of the room";
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_TRUE(app->object("Canvas/LandscapeUI"));
    // Only the layout in use can be found by its path, and ui() must return that same one, because
    // the other helpers go through it.
    EXPECT_FALSE(app->object("Canvas/PortraitUI"));
    EXPECT_EQ(room().ui(), room().LandscapeUI.get());
    room().OnBackBtnClick();
    ASSERT_TRUE(app->runUntilScene("Login", 5));
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
    ASSERT_TRUE(version) << "the overlay outlives the room";
    EXPECT_TRUE(version->activeSelf());
}

TEST_F(ARRoom, OnTheDesktopKeysWalkAndARightDragLooksAround) {
    enter(tile("z", "Zion Hart", "MVP"));
    // Heading 0 looks along z, so walking forwards must change z and leave x alone.
    camera() = VirtualCamera{{0, 1.4f, 0}, 0, 0};
    Input& input = app->engine().input();
    input.queueKey(KeyCode::W, true);
    app->advance(1);
    input.queueKey(KeyCode::W, false);
    app->step();
    // One second at walkSpeed covers walkSpeed units; the tolerance takes up the frames at either
    // end of the key press.
    EXPECT_NEAR(camera().position.z, session().walkSpeed, 0.1f) << "a second forwards";
    EXPECT_NEAR(camera().position.x, 0.0f, 1e-4f);
    EXPECT_EQ(Camera::main()->transform().position(), camera().position) << "the scene's camera follows";

    // The pointer moving with the left button up is no look; with the right button down it is.
    input.queuePointer({0, {500, 900}, PointerPhase::Move});
    input.queuePointer({0, {600, 900}, PointerPhase::Move});
    app->step();
    EXPECT_EQ(camera().yaw, 0.0f);
    input.queueKey(KeyCode::MouseRight, true);
    // Repeats the pointer's present position, so that the drag starts from a known point and the
    // next move counts as exactly 100 across and 50 down. Pointer y grows upwards, hence 900 to
    // 850 is a move down and the pitch grows.
    input.queuePointer({0, {600, 900}, PointerPhase::Move});
    input.queuePointer({0, {700, 850}, PointerPhase::Move});
    app->step();
    EXPECT_NEAR(camera().yaw, 100 * session().lookDegreesPerPixel, 1e-3f);
    EXPECT_NEAR(camera().pitch, 50 * session().lookDegreesPerPixel, 1e-3f) << "dragging down looks down";
    // Lets the button go so that no look is left running when the test ends.
    input.queueKey(KeyCode::MouseRight, false);
}

} // namespace
