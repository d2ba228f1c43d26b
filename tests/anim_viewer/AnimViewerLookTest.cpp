// The animation viewer as the desktop front end draws it: the chosen figure faces the camera on its stage,
// and stays in sight while the player list is open to choose another.

#include "anim_viewer/AnimViewer.h"
#include "anim_viewer/AnimViewerPlayerListPopup.h"
#include "app/SceneMgr.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Toggle.h"
#include "tests/support/OffscreenDesktopApp.h"
#include "units/BaseUnit.h"

#include <gtest/gtest.h>

using namespace tromo;
using namespace tromo::platform;
using tromo::testing::OffscreenDesktopApp;

namespace {

// Skin and sunglasses pixels in a square around a point of the picture.
struct Face {
    int skin = 0, glasses = 0;
};
Face faceAround(const SDL_Surface& shot, Vector2 centre, int half) {
    Face face;
    for (int y = static_cast<int>(centre.y) - half; y < static_cast<int>(centre.y) + half; ++y) {
        for (int x = static_cast<int>(centre.x) - half; x < static_cast<int>(centre.x) + half; ++x) {
            if (x < 0 || y < 0 || x >= shot.w || y >= shot.h)
                continue;
            const auto* p = static_cast<const Uint8*>(shot.pixels) + y * shot.pitch + x * 4;
            const int r = p[0], g = p[1], b = p[2];
            face.skin += r > 110 && r > g + 25 && g > b ? 1 : 0;
            face.glasses += r + g + b < 150 && std::abs(r - b) < 30 ? 1 : 0;
        }
    }
    return face;
}

TEST(AnimViewerLook, TheChosenFigureFacesTheCameraAndStaysInSightBehindThePlayerList) {
    OffscreenDesktopApp app("anim-viewer-look");
    ASSERT_TRUE(app.window->isOpen()) << app.window->error();
    ASSERT_TRUE(app.launchPastIntro());
    SceneMgr::instance->Push("Anim Viewer", LoadSceneMode::Single);
    ASSERT_TRUE(app.framesUntilScene("Anim Viewer"));
    // A level, then a player of it.
    ASSERT_TRUE(app.framesUntil([] { return AnimViewerPlayerListPopup::instance.get() != nullptr; }));
    app.frames(3);
    AnimViewerPlayerListPopup::instance->onSelectBtnClicked();
    ASSERT_TRUE(app.framesUntil([] {
        auto* list = AnimViewerPlayerListPopup::instance.get();
        return list && list->currentState == AnimViewerPlayerListPopup::STATE::NAME &&
               !list->toggleItems.empty();
    }));
    app.frames(3);
    AnimViewerPlayerListPopup::instance->toggleItems[0]->setIsOn(true);
    app.frames(2);
    AnimViewerPlayerListPopup::instance->onSelectBtnClicked();
    ASSERT_TRUE(app.framesUntil([] { return AnimViewer::instance && AnimViewer::instance->baseUnit; }));
    app.frames(20);

    // The face in the frame just drawn, around the projected head; none when it cannot be seen or read.
    const auto faceShown = [&](const std::string& file) -> std::optional<Face> {
        GameObject* head = AnimViewer::instance->baseUnit->gameObject().Find("Model/Root_M/Spine/Chest/Head");
        const std::optional<Vector2> at =
            head ? app.renderer->scene().project(head->transform().position()) : std::nullopt;
        SDL_Surface* shot = at ? app.shot(file) : nullptr;
        if (!shot)
            return std::nullopt;
        const Face face = faceAround(*shot, *at, 40);
        SDL_FreeSurface(shot);
        return face;
    };
    const std::optional<Face> alone = faceShown("anim-viewer.png");
    ASSERT_TRUE(alone);
    EXPECT_GT(alone->skin, 400) << "the head is drawn";
    EXPECT_GT(alone->glasses, 20) << "the face, with its sunglasses, is turned to the camera";

    AnimViewer::instance->onPlayerBtnPressed();
    app.frames(20);
    ASSERT_NE(AnimViewerPlayerListPopup::instance.get(), nullptr);
    const std::optional<Face> behind = faceShown("anim-viewer-choosing.png");
    ASSERT_TRUE(behind);
    EXPECT_GT(behind->skin, 300) << "the list leaves the figure in sight";
}

} // namespace
