// The place-anywhere room as the desktop front end draws it: the placement marker lies on the detected
// floor as a clean orange plate, not flickering into the floor it lies on.

#include "app/SceneMgr.h"
#include "ar_room/ARRoomLoader.h"
#include "ar_room/ARRoomManager.h"
#include "ar_room/ARTapToPlaceObject.h"
#include "platform/engine/Engine.h"
#include "platform/planes/ARSession.h"
#include "roster_api/RosterManager.h"
#include "tests/support/OffscreenDesktopApp.h"

#include <gtest/gtest.h>

using namespace tromo;
using namespace tromo::platform;
using tromo::testing::OffscreenDesktopApp;

namespace {

TEST(ARRoomLook, ThePlacementMarkerIsDrawnWholeOnTheFloor) {
    OffscreenDesktopApp app("room-look");
    ASSERT_TRUE(app.window->isOpen()) << app.window->error();
    ASSERT_TRUE(app.launchPastIntro());
    Tile tile;
    tile._id = "z";
    tile.Player = "Zion Hart";
    tile.Level = "MVP";
    Roster roster;
    roster.Tiles = {tile};
    RosterManager::instance->DemoTiles.reset();
    RosterManager::instance->setRosterResult(roster);
    SceneMgr::instance->PushTromoAnywhere(tile);
    ASSERT_TRUE(app.framesUntil(
        [] { return ARRoomManager::Instance && !Engine::current().FindObjectOfType<ARRoomLoader>(true); }));
    ARRoomManager& room = *ARRoomManager::Instance;
    // Looking down at the open floor until the marker comes.
    room.arSession->tracker().camera() = VirtualCamera{{-1, 1.4f, -1.5f}, 0, 55};
    GameObject* marker = room.arTapToPlaceObject->placementIndicator.get();
    ASSERT_NE(marker, nullptr);
    // The floor is detected bit by bit; the marker settles under the centre of the view once it is.
    ASSERT_TRUE(app.framesUntil([&] { return marker->activeSelf(); }));
    app.frames(60);

    const std::optional<Vector2> centre = app.renderer->scene().project(marker->transform().position());
    ASSERT_TRUE(centre);
    SDL_Surface* shot = app.shot("room-marker.png");
    ASSERT_NE(shot, nullptr);
    // A band across the plate behind the heading mark: all of it in the marker's orange.
    int orange = 0, other = 0;
    for (int y = static_cast<int>(centre->y) + 4; y < static_cast<int>(centre->y) + 24; ++y) {
        for (int x = static_cast<int>(centre->x) - 60; x < static_cast<int>(centre->x) + 60; ++x) {
            const auto* p = static_cast<const Uint8*>(shot->pixels) + y * shot->pitch + x * 4;
            const bool isOrange = p[0] > 180 && p[1] > 60 && p[1] < 150 && p[2] < 60;
            (isOrange ? orange : other) += 1;
        }
    }
    SDL_FreeSurface(shot);
    EXPECT_GT(orange, 2000);
    EXPECT_EQ(other, 0) << "the floor shows through the marker";
}

} // namespace
