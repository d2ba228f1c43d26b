/*
 * Drives the home scene's page strip, the inner strip of featured cards, the navigation bar and
 * the dots, and checks that they agree on the current page. Pages are turned in three ways: by
 * handing drag events straight to a swiper, by clicking buttons, and by queueing real pointer
 * input. The index is expected to change at once, while the strip's x needs about 0.2 s to slide
 * there, so tests advance time before reading a resting position. The fixture enters home without
 * signing in, which the last test relies on.
 */
#include "app/Navigator.h"
#include "app/NavigatorButton.h"
#include "app/Utils.h"
#include "home/FeaturedTromoController.h"
#include "home/HomeCenterDots.h"
#include "home/HomeContentContainer.h"
#include "home/PageSwiper.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiLayout.h"
#include "tests/home/HomeFixture.h"

#include <initializer_list>

using namespace tromo;
using namespace tromo::platform;
using tromo::testing::HomeFixture;

namespace {

struct PageStrip : HomeFixture {
    PageStrip() {
        launch();
        enterHome();
        // These lookups need the home scene's objects, so they come after enterHome. The pointers
        // are borrowed from the scene and are not to be deleted.
        strip = app().object("Canvas/Pages/Strip")->GetComponent<PageSwiper>();
        featured = app().object("Canvas/Pages/Strip/HomePage/Featured/Strip")->GetComponent<PageSwiper>();
        navigator = app().find<Navigator>();
    }
    float x() const { return strip->gameObject().rectTransform()->anchoredPosition.x; }
    // A drag in steps of screen pixels, as the event system delivers it; `during` sees the strip after each.
    void drag(std::initializer_list<float> steps, const std::function<void()>& during = {}) {
        // One event object goes through the whole gesture, as a drag would. Since the handlers are
        // called directly, no drag threshold of the event system takes a share of the first step.
        PointerEventData data;
        strip->OnInitializePotentialDrag(data);
        strip->OnBeginDrag(data);
        for (float dx : steps) {
            data.delta = {dx, 0};
            strip->OnDrag(data);
            if (during)
                during();
        }
        strip->OnEndDrag(data);
    }
    bool barOn(int index) const { return navigator->buttons[static_cast<std::size_t>(index)]->toggle->isOn; }

    PageSwiper* strip = nullptr;
    // The featured cards on the home page, a strip of their own that the page dots follow.
    PageSwiper* featured = nullptr;
    Navigator* navigator = nullptr;
};

} // namespace

TEST_F(PageStrip, ADragTurnsThePageOnlyPastItsThresholdAndNeverPastTheEnds) {
    // With pages 1080 wide, the resting positions of pages 0 to 3 are 0, -1080, -2160 and -3240.
    ASSERT_EQ(strip->pages.size(), 4u);
    ASSERT_FLOAT_EQ(x(), 0);
    // 300 pixels would be enough to turn a page in the middle of the strip, so the clamp at the
    // first page is what is tested here.
    drag({100, 100, 100}, [this] { EXPECT_FLOAT_EQ(x(), 0) << "nothing before the first page"; });
    app().advance(0.3f);
    EXPECT_FLOAT_EQ(x(), 0);
    EXPECT_EQ(strip->CurrentPageIndex(), 0);

    // A fifth of 1080 is 216, so 200 pixels fall short and the 300 pixels of the next drag get
    // past it.
    drag({-100, -100});
    app().advance(0.1f);
    // Half-way through the snap the strip is still off its place; at 0.22 s in total it must be
    // back.
    EXPECT_LT(x(), -1);
    EXPECT_EQ(strip->CurrentPageIndex(), 0);
    app().advance(0.12f);
    EXPECT_FLOAT_EQ(x(), 0) << "a drag under a fifth of the page snaps back in 0.2 s";

    drag({-150, -150});
    // Read before any time is advanced: the index and the bar change at the release, not when the
    // slide ends.
    EXPECT_EQ(strip->CurrentPageIndex(), 1);
    EXPECT_TRUE(barOn(1)) << "the bar follows a swiped page";
    app().advance(0.25f);
    EXPECT_FLOAT_EQ(x(), -1080);
    EXPECT_FLOAT_EQ(strip->panelX, -1080);

    strip->ChangePage(3);
    app().advance(0.25f);
    ASSERT_FLOAT_EQ(x(), -3240);
    drag({-200, -200}, [this] { EXPECT_FLOAT_EQ(x(), -3240) << "nothing after the last page"; });
    app().advance(0.3f);
    EXPECT_EQ(strip->CurrentPageIndex(), 3);
    EXPECT_FLOAT_EQ(x(), -3240);
}

TEST_F(PageStrip, TheBarAndTheDotsTakeTheStripStraightToTheirPage) {
    ASSERT_TRUE(app().click("Canvas/NavigationBar/StadiumButton"));
    EXPECT_EQ(strip->CurrentPageIndex(), 3);
    app().advance(0.1f);
    // The bounds lie 100 pixels inside either end, so they only require the strip to be under way
    // and not yet there.
    EXPECT_LT(x(), -100);
    EXPECT_GT(x(), -3140) << "one slide across three pages, halfway";
    app().advance(0.12f);
    EXPECT_FLOAT_EQ(x(), -3240);

    ASSERT_TRUE(app().click("Canvas/NavigationBar/HomeButton"));
    app().advance(0.22f);
    ASSERT_FLOAT_EQ(x(), 0);
    auto* dots = app().find<HomeCenterDots>();
    // The dots drive the inner strip of cards, so clicking one must not turn the page.
    ASSERT_EQ(dots->pageSwiper.get(), featured);
    const auto dot = [this](int i) {
        return app().object("Canvas/Pages/Strip/HomePage/Dots/Dot" + std::to_string(i));
    };
    ASSERT_TRUE(app().click("Canvas/Pages/Strip/HomePage/Dots/Dot2"));
    EXPECT_EQ(featured->CurrentPageIndex(), 2);
    app().advance(0.22f);
    EXPECT_FLOAT_EQ(featured->gameObject().rectTransform()->anchoredPosition.x, -1920) << "two cards of 960";
    EXPECT_EQ(dot(2)->GetComponent<Image>()->color, dots->activeColor);
    EXPECT_EQ(dot(0)->GetComponent<Image>()->color, dots->deactiveColor);
    EXPECT_EQ(strip->CurrentPageIndex(), 0) << "the page strip stays where it is";

    // A swipe of the cards moves the dots along.
    PointerEventData data;
    // The `drag` helper works only on the page strip, so the events for the cards are sent by
    // hand. 400 pixels to the right go back one card, from 2 to 1.
    featured->OnBeginDrag(data);
    data.delta = {400, 0};
    featured->OnDrag(data);
    featured->OnEndDrag(data);
    EXPECT_EQ(featured->CurrentPageIndex(), 1);
    // Control runs the other way here: a click on a dot moved the cards, and now the cards must
    // switch the toggles.
    EXPECT_TRUE(dot(1)->GetComponent<Toggle>()->isOn);
    EXPECT_FALSE(dot(2)->GetComponent<Toggle>()->isOn);
    EXPECT_EQ(dot(1)->GetComponent<Image>()->color, dots->activeColor);

    strip->ChangePage(3);
    app().advance(0.22f);
    // The valid indexes are 0 to 3. The slide to page 3 has settled first, so any movement caused
    // by 7 or -1 would show in x.
    strip->ChangePage(7);
    strip->ChangePage(-1);
    app().advance(0.3f);
    EXPECT_EQ(strip->CurrentPageIndex(), 3) << "pages that do not exist are ignored";
    EXPECT_FLOAT_EQ(x(), -3240);
}

TEST_F(PageStrip, APageBlockShowsForItsOwnItemOnly) {
    auto* market = app().object("Canvas/Pages/Strip/MarketPage")->GetComponent<HomeContentContainer>();
    ASSERT_NE(market, nullptr);
    // The block is hidden first, so the second call shows that an update can bring back an object
    // that is already inactive.
    market->UpdateDisplay(Navigator::NAV_ITEM_TYPE::ROSTERS);
    EXPECT_FALSE(market->gameObject().activeSelf());
    market->UpdateDisplay(Navigator::NAV_ITEM_TYPE::MARKET);
    EXPECT_TRUE(market->gameObject().activeSelf());
}

TEST_F(PageStrip, TheFeaturedPictureChangesEveryTwoHoursAndWrapsAround) {
    auto* picture = app().find<FeaturedTromoController>();
    ASSERT_NE(picture, nullptr);
    Image& image = *picture->image;
    ASSERT_GE(picture->sprites.size(), 2u);
    const std::string first = image.sprite;
    app().advance(60);
    EXPECT_EQ(image.sprite, first) << "the scene's picture stays until the period is over";
    // `spriteDuration` counts down the seconds left until the next picture.
    EXPECT_NEAR(picture->spriteDuration, FeaturedTromoController::SPRITE_DURATION - 60, 0.5f);

    // Shortens the countdown instead of running two hours of frames. It must expire once, move to
    // sprite 1 and start again from the full period.
    picture->spriteDuration = 0.05f;
    app().advance(0.1f);
    EXPECT_EQ(picture->currentSpriteIdx, 1);
    EXPECT_EQ(image.sprite, picture->sprites[1]);
    EXPECT_NEAR(picture->spriteDuration, FeaturedTromoController::SPRITE_DURATION, 0.1f);
    // Starting at index 1, size - 1 changes lead back to 0: with three sprites, 1, 2, 0.
    for (std::size_t i = 1; i < picture->sprites.size(); ++i)
        picture->changeSprite();
    EXPECT_EQ(picture->currentSpriteIdx, 0);
    EXPECT_EQ(image.sprite, picture->sprites[0]);

    // With a single sprite the next index wraps onto itself, and the countdown must still be
    // restarted.
    picture->sprites.resize(1);
    picture->changeSprite();
    EXPECT_EQ(picture->currentSpriteIdx, 0);
    EXPECT_EQ(image.sprite, picture->sprites[0]);
    EXPECT_FLOAT_EQ(picture->spriteDuration, FeaturedTromoController::SPRITE_DURATION);
}

TEST_F(PageStrip, AFingerSwipingAcrossAButtonTurnsThePageWithoutPressingIt) {
    // The finger goes down on a button on purpose, so the gesture could end as either a press or a
    // drag.
    const Rect button =
        screenRect(*app().object("Canvas/Pages/Strip/HomePage/RegisterButton")->rectTransform());
    Vector2 finger = button.center();
    Input& input = app().engine().input();
    input.queuePointer({0, finger, PointerPhase::Down});
    app().step();
    for (int i = 0; i < 8; ++i) {
        finger.x -= 50;
        input.queuePointer({0, finger, PointerPhase::Move});
        app().step();
    }
    // The finger has moved 400 pixels. The lower bound leaves room for the distance spent before
    // the event system takes the movement for a drag.
    EXPECT_LT(x(), -300) << "the strip follows the finger";
    input.queuePointer({0, finger, PointerPhase::Up});
    app().step();
    EXPECT_EQ(strip->CurrentPageIndex(), 1);
    EXPECT_TRUE(barOn(1));
    app().advance(0.25f);
    EXPECT_FLOAT_EQ(x(), -1080);
    // The fixture is not signed in, so a press that got through would show itself as a popup.
    EXPECT_FALSE(Utils::hasPopup()) << "a drag is not a press, which would have asked to sign in";
}
