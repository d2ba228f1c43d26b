/*
 * Spawns special figures in a test app and checks what they build: a box that sets its players in
 * a circle, a trio that fills three stands, and the loader that shares one handle between users of
 * the same player. The figure tests attach fake targets, pass in a configuration and then run the
 * app until the players are showing, because loading takes more than the call that starts it. The
 * loader test works without figures and moves the app's time forward to see when a handle is
 * released.
 */
#include "data/Trio.h"
#include "platform/engine/Engine.h"
#include "tests/units/FigureFixture.h"
#include "units/BaseTrio.h"
#include "units/BoxUnit.h"
#include "units/PlayerLoadManager.h"

#include <cmath>

using namespace tromo;
using namespace tromo::platform;
using namespace tromo::testing;

namespace {

using Figures = FigureRun;

// The box figure of the content pack for a configuration naming these players, shown on a target of
// the series; the box once every placed figure is showing.
BoxUnit* boxFor(FigureRun& run, std::vector<std::string> players, std::vector<std::string> s2Players,
                const char* series) {
    // Both the spawn and the component lookup can come back empty; either way the caller gets null
    // and stops at its own assertion.
    GameObject* object = run.spawn("Tesselon Box");
    BoxUnit* box = object ? object->GetComponent<BoxUnit>() : nullptr;
    if (!box)
        return nullptr;
    EXPECT_FALSE(box->logoObject->activeSelf()) << "the logo waits for the players";
    // Init is handed both player lists, and the target's series decides between them, so the
    // target is attached before Init runs.
    auto& target = object->AddComponent<FakeTarget>();
    target.series = series;
    box->imageTargetItem = &target;
    // Works on a copy, so replacing the two player lists leaves the configuration held by the
    // manager as it was.
    PlayerConfig config = *ConfigManager::getPlayerConfigByName("Tesselon Box");
    config.players = std::move(players);
    config.s2_players = std::move(s2Players);
    box->Init(config, LEVEL::BASIC);
    // The logo turning active is the sign that loading is over. A timeout is recorded as a failure
    // here, but the box is still returned.
    EXPECT_TRUE(run.app->runUntil([&] { return box->logoObject->activeSelf(); }, 5));
    return box;
}

} // namespace

TEST_F(Figures, ABoxPlacesItsSeriesPlayersRoundACircleSkippingUnknownNames) {
    BoxUnit* box =
        boxFor(*this, {"Avery Brooks", "Nobody Known", "Marcus Vale", "Zion Hart", "Kenji Arata"}, {}, "1");
    ASSERT_NE(box, nullptr);
    const std::vector<std::string> placed = {"Avery Brooks", "Marcus Vale", "Zion Hart", "Kenji Arata"};
    // Fatal on a mismatch, because the loop below indexes playerObjects by the expected count.
    ASSERT_EQ(box->playerObjects.size(), placed.size());
    for (std::size_t k = 0; k < placed.size(); ++k) {
        GameObject& figure = *box->playerObjects[k];
        EXPECT_EQ(figure.name(), placed[k]);
        EXPECT_EQ(figure.parent(), &box->gameObject());
        EXPECT_TRUE(figure.activeSelf());
        // Five names make five places 72 degrees apart, the first in front at -z; the unknown name's
        // place goes to the next player and the last place stays empty.
        const float a = (72.0f * static_cast<float>(k) - 90.0f) * kDeg2Rad;
        // For k = 1 the angle is 72 - 90 = -18 degrees, which puts the figure at about x = 2.38
        // and z = -0.77 on the circle of radius 2.5.
        const Vector3 p = figure.transform().localPosition;
        EXPECT_NEAR(p.x, 2.5f * std::cos(a), 1e-4) << k;
        EXPECT_NEAR(p.y, 0, 1e-6) << k;
        EXPECT_NEAR(p.z, 2.5f * std::sin(a), 1e-4) << k;
        // The yaw follows the place round the circle, so each figure keeps the same facing
        // relative to the centre; k = 2 expects -144 degrees. Comparing by angle also accepts a
        // quaternion with all signs flipped, which is the same rotation.
        EXPECT_LT(Quaternion::Angle(figure.transform().localRotation,
                                    Quaternion::Euler(0, -72.0f * static_cast<float>(k), 0)),
                  0.01f)
            << k;
        auto* unit = figure.GetComponent<BaseUnit>();
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->level, LEVEL::BASIC);
        EXPECT_EQ(unit->playerConfig->NAME, placed[k]);
    }
    EXPECT_NEAR(box->playerObjects[0]->transform().localPosition.z, -2.5f, 1e-5);

    // A series-2 target shows the series-2 list.
    BoxUnit* second = boxFor(*this, {"Avery Brooks", "Marcus Vale"}, {"Zion Hart"}, "2");
    ASSERT_NE(second, nullptr);
    // One figure, not three or two: the second list replaces the first and is not added to it.
    ASSERT_EQ(second->playerObjects.size(), 1u);
    EXPECT_EQ(second->playerObjects[0]->name(), "Zion Hart");
}

TEST_F(Figures, ATrioLoadsItsPlayersOntoTheStandsWithTheStandsControllers) {
    GameObject* object = spawn("TrioFigure");
    ASSERT_NE(object, nullptr);
    auto* trio = object->GetComponent<BaseTrio>();
    ASSERT_NE(trio, nullptr);
    GameObject& targets = GameObject::Create("Targets");
    auto& left = targets.AddComponent<FakeTarget>();
    auto& right = targets.AddComponent<FakeTarget>();
    trio->addTarget(left);
    trio->addTarget(right);
    // Adding the same target again must not make a second entry, or it could be told twice when
    // the trio goes.
    trio->addTarget(left);
    EXPECT_EQ(trio->imageTargets.size(), 2u);

    trio->currentTrio(Trio{{"Avery Brooks", "Marcus Vale", "Zion Hart"}, "TRIO_HUDDLE", false});
    // The size is tested first because all_of is true for an empty list; without it the wait would
    // end before a single player had loaded.
    ASSERT_TRUE(app->runUntil(
        [&] {
            return trio->playerObjects.size() == 3 &&
                   std::all_of(trio->playerObjects.begin(), trio->playerObjects.end(),
                               [](auto& o) { return o->activeSelf(); });
        },
        5));
    EXPECT_EQ(object->name(), "TRIO: Avery Brooks + Marcus Vale + Zion Hart");
    EXPECT_EQ(trio->loadPlayerHandlers.size(), 3u);
    app->step(3);
    for (std::size_t i = 0; i < 3; ++i) {
        GameObject& player = *trio->playerObjects[i];
        EXPECT_EQ(player.parent(), &trio->positions[i]->gameObject());
        EXPECT_FALSE(player.GetComponent<BaseUnit>()->enabled())
            << "a trio's players have no idle cycle of their own";
        auto* animator = player.GetComponentInChildren<Animator>();
        ASSERT_NE(animator, nullptr);
        ASSERT_NE(animator->runtimeAnimatorController(), nullptr);
        // Stand and controller go by position, with the controllers numbered from 1: the player at
        // index 0 runs TrioController1.
        EXPECT_EQ(animator->runtimeAnimatorController()->name, "TrioController" + std::to_string(i + 1));
    }

    // The targets are looked at only after a step, when the destruction has been carried out.
    // Comparing the whole list of calls shows that this is also the one call each target recorded.
    Engine::current().Destroy(object);
    app->step();
    EXPECT_EQ(left.calls, std::vector<std::string>{"stop contact"});
    EXPECT_EQ(right.calls, std::vector<std::string>{"stop contact"});
}

TEST_F(Figures, AFigureLoadSharedByTwoUsersIsLoadedOnceAndReleasedTenSecondsAfterTheLast) {
    PlayerLoadManager& loads = PlayerLoadManager::shared();
    GameObject& first = GameObject::Create("First");
    GameObject& second = GameObject::Create("Second");
    // The two requests differ only in the user object, so the second has to join the load already
    // under way and add no second name.
    auto a = loads.getLoadPlayerHandle("Zion Hart", &first);
    auto b = loads.getLoadPlayerHandle("Zion Hart", &second);
    EXPECT_EQ(a, b);
    EXPECT_EQ(loads.loaderNames, std::vector<std::string>{"Zion Hart"});
    EXPECT_EQ(loads.getLoadPlayerOperationHandlesByObjectRef(second),
              std::vector<PlayerLoadManager::HandlePtr>{a});
    ASSERT_TRUE(app->runUntil([&] { return a->Result() != nullptr; }, 2));

    // Destroying the object is enough to end its use; removeUser is not called for it. The wait of
    // 12 exceeds the ten seconds, so only the second user can be what keeps the load.
    Engine::current().Destroy(&first);
    app->advance(12);
    EXPECT_TRUE(a->loadHandle.isValid()) << "the second user still holds it";

    // From this removal 6 seconds pass, then the request restarts the count. Another 9.5 makes
    // 15.5 since the removal but only 9.5 since the request, so the handle stands; 1 more makes
    // 10.5 and it is released.
    loads.removeUser(second);
    app->advance(6);
    // A request without a user starts the ten seconds over.
    EXPECT_EQ(loads.getLoadPlayerHandle("Zion Hart", nullptr), a);
    app->advance(9.5f);
    EXPECT_TRUE(a->loadHandle.isValid());
    EXPECT_EQ(loads.loadPlayerHandlers.size(), 1u);
    app->advance(1);
    EXPECT_FALSE(a->loadHandle.isValid());
    EXPECT_TRUE(loads.loadPlayerHandlers.empty());
    EXPECT_TRUE(loads.loaderNames.empty());
}
