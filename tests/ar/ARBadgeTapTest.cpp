/*
 * Taps on 3D badges in the world and checks which callback runs. The fixture hides the sign-in
 * screen, sets up a camera and turns a badge's position into a screen point, where a press and
 * release are queued for the next frame. The tests cover neighbouring badges, the empty space
 * between them, a counting button and a popup lying in front. A badge has to be placed and given a
 * frame before it is tapped.
 */
#include "ar/ARBadgeButton.h"
#include "ar/ARTTNButton.h"
#include "platform/engine/Input.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Collider.h"
#include "platform/ui/EventSystem.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Text.h"
#include "tests/ar/ArFixture.h"

#include <gtest/gtest.h>

using namespace tromo;
using namespace tromo::platform;
using namespace tromo::testing;

namespace {

// A tile lying at the origin seen from above and in front, as a phone held over a table sees it, with
// badges standing on it.
struct BadgeTap : ArFixture {
    Camera* camera = nullptr;

    BadgeTap() {
        // The sign-in screen would cover the world; the AR view has nothing but its camera picture there.
        for (const auto& root : app->engine().activeScene()->rootObjects())
            root->SetActive(false);
        GameObject& eye = GameObject::Create("AR Camera");
        // Three units up and three back with a 45 degree downward tilt puts the origin in the
        // centre of the view.
        eye.transform().localPosition = {0, 3, -3};
        eye.transform().localRotation = Quaternion::Euler(45, 0, 0);
        camera = &eye.AddComponent<Camera>();
    }
    // Returns null when the template cannot be created, so callers assert the result before using
    // it.
    GameObject* place(const std::string& key, Vector3 at) {
        GameObject* badge = instantiate(key);
        if (badge)
            badge->transform().localPosition = at;
        return badge;
    }
    Vector2 onScreen(const GameObject& badge) const {
        // Aims at the middle of the collider, the shape a tap has to hit, because the badge's own
        // origin may lie at its edge. The badge must contain a BoxCollider.
        const BoxCollider* collider = badge.GetComponentInChildren<BoxCollider>();
        const Vector3 p = camera->WorldToScreenPoint(badge.transform().TransformPoint(collider->center));
        return {p.x, p.y};
    }
    // Press and release share one pointer id and position and are handled in the same frame, so
    // nothing moves between them.
    void tap(Vector2 at) {
        app->engine().input().queuePointer({0, at, PointerPhase::Down});
        app->engine().input().queuePointer({0, at, PointerPhase::Up});
        app->step();
    }
};

TEST_F(BadgeTap, ATapOnABadgeReachesItsButtonAndNoOther) {
    GameObject* mint = place("ARFirstMintBadge", {-0.6f, 0, 0});
    GameObject* mvp = place("ARMVPModBadge", {0.6f, 0, 0});
    ASSERT_TRUE(mint && mvp);
    std::vector<std::string> tapped;
    mint->GetComponent<ARBadgeButton>()->onClickCallback = [&] { tapped.push_back("mint"); };
    mvp->GetComponent<ARBadgeButton>()->onClickCallback = [&] { tapped.push_back("mvp"); };
    app->step();

    // The badges stand 0.6 to either side of the origin. Tapping the second one first shows that
    // position decides, not creation order.
    tap(onScreen(*mvp));
    EXPECT_EQ(tapped, std::vector<std::string>{"mvp"});
    tap(onScreen(*mint));
    EXPECT_EQ(tapped, (std::vector<std::string>{"mvp", "mint"}));
    // Between the two badges there is only the table.
    const Vector2 between = (onScreen(*mint) + onScreen(*mvp)) * 0.5f;
    // Halfway on screen neither collider is hit, so the count stays at the two earlier taps.
    tap(between);
    EXPECT_EQ(tapped.size(), 2u);
    EXPECT_FALSE(EventSystem::current()->IsPointerOverGameObject()) << "a 3D object is not UI";
}

TEST_F(BadgeTap, TheTileChoiceButtonCountsAndCallsBack) {
    GameObject* button = place("ARTTNButton", {0, 0, 0.6f});
    ASSERT_TRUE(button);
    ARTTNButton* ttn = button->GetComponent<ARTTNButton>();
    ASSERT_TRUE(ttn && ttn->numberLabel);
    ttn->setCount(3);
    EXPECT_EQ(ttn->numberLabel->text, "3");
    int taps = 0;
    ttn->onClickCallback = [&] { ++taps; };
    app->step();
    tap(onScreen(*button));
    EXPECT_EQ(taps, 1);
}

TEST_F(BadgeTap, UiInFrontOfABadgeTakesTheTap) {
    GameObject* badge = place("ARChangeGoldButton", {0, 0, 0});
    ASSERT_TRUE(badge);
    int taps = 0;
    badge->GetComponent<ARBadgeButton>()->onClickCallback = [&] { ++taps; };
    // Created straight from its template, so the test holds the pointer it later destroys.
    GameObject* cover = instantiate("MessagePopup");
    ASSERT_TRUE(cover);
    app->step();
    tap(onScreen(*badge));
    EXPECT_EQ(taps, 0) << "a popup's dim covers the world";
    Engine::current().Destroy(cover);
    app->step();
    // The same spot now works, which proves that the first tap was stopped by the popup and had
    // not simply missed the badge.
    tap(onScreen(*badge));
    EXPECT_EQ(taps, 1);
}

} // namespace
