/*
 * Checks the objects a target gathers around its figure, such as event pets, video buttons, badges
 * and the level text, and how a controller takes its frame settings from the tracker. Event tests
 * fill EventManager's list after openView and before show, so the event is there when the target
 * is found. Attached objects are judged by their parent, which shows whether they hang on the
 * tile's root, on the figure or in a badge slot. The target items outlive a loss of tracking, so
 * their members can still be read afterwards.
 */
#include "ar/ARVideoButtons.h"
#include "assets/AssetManager.h"
#include "home/EventInfo.h"
#include "platform/engine/Time.h"
#include "tests/ar/ARSceneFixture.h"

#include <cmath>

namespace tromo::testing {
namespace {

using namespace targets;
using platform::Vector3;

const std::string AVERY_SKU = "Avery-Brooks_2023-24_S1_ALL-STAR";

// Builds an event of type AR that can name a player, some levels or neither; levels stays unset
// unless it is given.
std::shared_ptr<EventInfo> arEvent(const std::string& id, const std::string& target,
                                   const std::string& display,
                                   std::optional<std::vector<std::string>> levels = std::nullopt) {
    auto event = std::make_shared<EventInfo>();
    event->Id = id;
    event->type = "AR";
    event->target = target;
    event->display = display;
    event->levels = std::move(levels);
    return event;
}

TEST_F(ARRun, AnArEventForThePlayerBringsAPetBesideTheFigureAndTakesItAway) {
    openView();
    // Two events that must be passed over come before the right one: the first is given another
    // type below, and "x" names neither a player nor a level.
    EventManager::instance->allEvents = {arEvent("home", "Zion Hart", "pets"), arEvent("x", "", "pets")};
    EventManager::instance->allEvents.front()->type = "HOME"; // another kind of event: not for the AR view
    EventManager::instance->allEvents.push_back(arEvent("e1", "Zion Hart", "pets"));
    ASSERT_TRUE(show(ZION, {0, 0, 0}));
    ImageTargetItem& zion = item(ZION);
    ASSERT_TRUE(zion.currentEvent);
    EXPECT_EQ(zion.currentEvent->Id, "e1");
    EXPECT_TRUE(figure(ZION).hasCurrentEvent());
    ASSERT_TRUE(zion.petObject);
    EXPECT_EQ(zion.petObject->parent(), zion.rootObject.get());
    // Mirrored across the figure from the first-mint slot.
    const Vector3 mint = zion.badgeManager->getBadgeTrans(BADGE::BAGE_TYPE::MINT)->localPosition;
    const Vector3 pet = zion.petObject->transform().localPosition;
    EXPECT_NEAR(pet.x, -mint.x, 1e-5f);
    EXPECT_NEAR(pet.z, mint.z, 1e-5f);

    EventManager::instance->allEvents.clear();
    // The target stays tracked during this second, so the pet can only go because its event has
    // gone.
    app->advance(1.1f);
    EXPECT_FALSE(zion.currentEvent);
    EXPECT_FALSE(zion.petObject);
}

TEST_F(ARRun, AnArEventForTheShownLevelCountsToo) {
    openView();
    // The level is written in lower case here and still has to match LEVEL::LEGENDARY.
    EventManager::instance->allEvents = {arEvent("lv", "", "snow", std::vector<std::string>{"legendary"})};
    ASSERT_TRUE(show(ZION, {0, 0, 0}));
    ASSERT_TRUE(show(AVERY, {8, 0, 0}));
    ASSERT_TRUE(item(ZION).currentEvent);
    EXPECT_EQ(item(ZION).currentEvent->Id, "lv");
    // AVERY is shown at the ALL_STAR level, so the event does not reach it.
    EXPECT_FALSE(item(AVERY).currentEvent);
    // The event counts for the target, but its "snow" display brings no pet.
    EXPECT_FALSE(item(ZION).petObject);
}

TEST_F(ARRun, ADesignWithAVideoGetsTheVideoButtonsInTheirSlot) {
    openView({}, false, [](platform::GameObject& root) {
        root.Find(AVERY)->GetComponent<ImageTargetItem>()->videoRef = {"Versus Easy Clip"};
    });
    EventManager::instance->allEvents = {arEvent("e1", "Avery Brooks", "pets")};
    ASSERT_TRUE(show(AVERY, {0, 0, 0}));
    ImageTargetItem& avery = item(AVERY);
    ASSERT_TRUE(avery.videoButtons);
    // The buttons hang in slot 11 of the badge manager and not on the tile's root, where the pet
    // goes.
    EXPECT_EQ(avery.videoButtons->gameObject().parent(), avery.badgeManager->badgeObjects[11].get());
    // The pet steps back while the video buttons show.
    ASSERT_TRUE(avery.petObject);
    EXPECT_FLOAT_EQ(avery.petObject->transform().localPosition.z, -0.5f);
    avery.OnTrackingLost();
    app->step(2);
    // The loss empties the members for the buttons, the pet and the figure, but the item itself
    // remains, so this reference can still be used.
    EXPECT_FALSE(avery.videoButtons);
    EXPECT_FALSE(avery.petObject);
    EXPECT_FALSE(avery.baseUnit);
}

TEST_F(ARRun, TheFigureIsDressedForTheTileOnItsTarget) {
    // The extra braces make the last argument an array holding one object, the autograph entry.
    openView(nlohmann::json::array({rosterTile(
        "A1", AVERY_SKU, "ALL-STAR", nlohmann::json::array({{{"_id", 1}, {"Type", "Autograph"}}}))}));
    ASSERT_TRUE(show(AVERY, {0, 0, 0}));
    ImageTargetItem& avery = item(AVERY);
    BaseUnit& unit = figure(AVERY);
    // Resting pose: on the tile's root, turned to face the camera side, sized to the player.
    EXPECT_EQ(unit.gameObject().parent(), avery.rootObject.get());
    EXPECT_NEAR(unit.transform().localEulerAngles().y, 180.0f, 1e-3f);
    // The figure's scale is the player's configured height.
    EXPECT_FLOAT_EQ(unit.transform().localScale.x, avery.playerConfig->height());
    BadgeManager& badges = *avery.badgeManager;
    ASSERT_TRUE(badges.autographObject);
    // The autograph is a direct child of the badge manager, unlike the uniform button, which sits
    // in a numbered slot.
    EXPECT_EQ(badges.autographObject->parent(), &badges.gameObject());
    EXPECT_TRUE(badges.autographObject->activeSelf());
    // Three uniforms: the uniform button stands in its slot.
    ASSERT_TRUE(badges.changeUniformButtonObject);
    EXPECT_EQ(badges.changeUniformButtonObject->parent(), badges.badgeObjects[2].get());
    EXPECT_FALSE(badges.changeGoldButtonObject);
    // The level text floats over the figure.
    ASSERT_TRUE(avery.levelTextObject);
    EXPECT_EQ(avery.levelTextObject->parent(), &unit.gameObject());
    // Hiding only switches the text object off; it is not destroyed, so it can still be read on
    // the next line.
    avery.HideLevelText(true);
    EXPECT_FALSE(avery.levelTextObject->activeSelf());
    // The gold dust appears under the figure when first switched on. Switching it off keeps the
    // object and makes it inactive.
    avery.ShowGoldVFX(true);
    ASSERT_TRUE(avery.rotatingGoldDustObject);
    EXPECT_EQ(avery.rotatingGoldDustObject->parent(), &unit.gameObject());
    avery.ShowGoldVFX(false);
    EXPECT_FALSE(avery.rotatingGoldDustObject->activeSelf());
}

TEST_F(ARRun, TheControllerTakesTheTrackersFrameFormatAndRateOnceItStartsAndGivesTheRateBack) {
    openView();
    auto& assetManager = platform::GameObject::Create("AssetManager").AddComponent<AssetManager>();
    TargetTracker& tracker = assetManager.tracker();
    // Made while the new tracker has not started, so it has no frame format or rate to take yet.
    auto& second = platform::GameObject::Create("Controller").AddComponent<ARController>();
    // Whatever the view's own controller asked for, this one asks only once its tracker starts.
    platform::Application::setTargetFrameRate(platform::Application::kPlatformFrameRate);
    app->step();
    EXPECT_EQ(platform::Application::targetFrameRate(), platform::Application::kPlatformFrameRate);
    tracker.initialize();
    ASSERT_TRUE(app->runUntil(
        [&] {
            // The tracker's output is pushed by hand on each pass until the second controller has
            // a frame format.
            tracker.deliver();
            return second.cameraFrameFormat.has_value();
        },
        2));
    const int cameraRate = static_cast<int>(tracker.recommendedFrameRate());
    EXPECT_EQ(platform::Application::targetFrameRate(), cameraRate) << "the camera's recommended rate";
    EXPECT_EQ(second.cameraFrameFormat, platform::PixelFormat::Rgb8);
    platform::Engine::current().Destroy(&second.gameObject());
    // One frame has to pass after Destroy so that the controller's end can run and give the rate
    // back.
    app->step();
    EXPECT_EQ(platform::Application::targetFrameRate(), platform::Application::kPlatformFrameRate)
        << "the view's end gives the rate back to the platform";
    // A controller made after the start asks at once.
    auto& third = platform::GameObject::Create("Controller").AddComponent<ARController>();
    // No step is run in between: the tracker has already started, so the rate is taken while the
    // component is being added.
    EXPECT_EQ(platform::Application::targetFrameRate(), cameraRate);
    EXPECT_TRUE(third.cameraFrameFormat);
}

} // namespace
} // namespace tromo::testing

namespace tromo::testing {
namespace {

using namespace targets;

TEST_F(ARRun, ADesignTheUserDoesNotOwnShowsTheFigureWithoutTileBadges) {
    // The user does own a tile, with a first mint, but of another design; its badge must not turn
    // up on AVERY's figure.
    openView(
        nlohmann::json::array({rosterTile("Z1", "Zion-Hart_2023-24_S1_LEGENDARY", "LEGENDARY",
                                          nlohmann::json::array({{{"_id", 1}, {"Type", "First Mint"}}}))}));
    ASSERT_TRUE(show(AVERY, {0, 0, 0}));
    ImageTargetItem& avery = item(AVERY);
    EXPECT_EQ(avery.currentTile(), nullptr);
    // With no tile to give a level, the target and its figure both use the design's own, ALL_STAR.
    EXPECT_EQ(avery.selectedLevel, LEVEL::ALL_STAR);
    EXPECT_EQ(figure(AVERY).level, LEVEL::ALL_STAR);
    BadgeManager& badges = *avery.badgeManager;
    EXPECT_TRUE(badges.tileInfos().empty());
    EXPECT_FALSE(badges.firstMintBadge);
    EXPECT_FALSE(badges.TTNButtonObject);
    EXPECT_FALSE(badges.autographObject);
    // The figure's own buttons stay: its uniforms do not depend on a tile.
    EXPECT_TRUE(badges.changeUniformButtonObject);
    EXPECT_TRUE(avery.levelTextObject);
}

TEST_F(ARRun, ATargetThatIsNotActiveIgnoresTheTracker) {
    openView({}, false, [](platform::GameObject& root) {
        root.Find(AVERY)->GetComponent<ImageTargetItem>()->isDLC = true; // not owned: taken down at start
    });
    EXPECT_EQ(controller->findTarget(AVERY), nullptr);
    ImageTargetItem& zion = item(ZION);
    zion.gameObject().SetActive(false);
    zion.OnTrackingFound();
    app->step(3);
    // The item still notes that it was found, but the view does not start to track it and no
    // figure is brought in.
    EXPECT_TRUE(zion.trackingFound());
    EXPECT_FALSE(view->isTracking(zion));
    EXPECT_FALSE(zion.baseUnit);
}

} // namespace
} // namespace tromo::testing
