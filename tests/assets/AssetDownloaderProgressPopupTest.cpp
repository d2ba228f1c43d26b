/*
 * Checks the download popup by itself: the figures it prints, the texts and buttons of its
 * question, error and progress forms, and how its two actions and the back key behave. The tests
 * call the popup's own methods on an app standing at the login scene, so no download runs behind
 * it. All forms share one popup object, and what a test sets on it, such as isNewTile, holds for
 * the following calls until it is changed back.
 */
#include <gtest/gtest.h>

#include "app/ConfirmPopup2.h"
#include "data/Messages.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "tests/assets/AssetsFixture.h"

using namespace tromo;
using namespace tromo::platform;
using namespace tromo::testing;

namespace {
// The order of the members matters: the app must be up before downloaderPopup() can find the
// popup, and the reference is good only as long as that app lives.
struct PopupTest : ::testing::Test {
    std::unique_ptr<TestApp> app = appOnLogin({});
    AssetDownloaderProgressPopup& popup = downloaderPopup();
    // Looks at the parent of the fill rectangle, since that is the object the popup switches on
    // and off.
    bool fillShown() const { return popup.progressSlider->fillRect->gameObject().parent()->activeSelf(); }
    bool shown(const char* path) const { return app->object(path) != nullptr; }
};
} // namespace

TEST(DownloaderPopupFigures, MegabytesAndPercentagesRoundHalvesToTheEvenNeighbour) {
    // A megabyte is 1048576 bytes here. The first four sizes are exact halves: 3.5 goes to 4, 2.5
    // to 2, 1.5 to 2 and 0.5 to 0. One byte short of a megabyte still shows as 1.
    const std::pair<std::uint64_t, const char*> sizes[] = {{3670016, "4"},  {2621440, "2"}, {1572864, "2"},
                                                           {524288, "0"},   {0, "0"},       {1048575, "1"},
                                                           {10485760, "10"}};
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(AssetDownloaderProgressPopup::megabytes(bytes), text) << bytes;
    // Again halves once turned into percent: 0.5 gives 0, 2.5 gives 2 and 3.5 gives 4.
    const std::pair<double, const char*> fractions[] = {
        {0.005, "0%"}, {0.025, "2%"}, {0.035, "4%"}, {0.5, "50%"}, {1.0, "100%"}};
    for (const auto& [fraction, text] : fractions)
        EXPECT_EQ(AssetDownloaderProgressPopup::percentage(fraction), text) << fraction;
}

TEST_F(PopupTest, TheQuestionAndTheErrorShowTheirTextsTheSizeAndOnlyTheButtonsWithAnAction) {
    popup.Show(
        3670016, [] {}, [] {});
    app->step();
    EXPECT_EQ(app->textAt(kPopupTitle), "DOWNLOAD NEW ASSETS");
    EXPECT_EQ(app->textAt(kPopupMessage),
              "For the best experience, we need permission to download assets.\n"
              "Do not close the app during the download. Thank you.\nTotal size: 4 MB");
    EXPECT_TRUE(shown(kPopupConfirm) && shown(kPopupCancel));
    EXPECT_FALSE(popup.progressSlider->gameObject().activeSelf());
    EXPECT_EQ(popup._currentState, AssetDownloaderProgressPopup::DOWNLOADER_STATE::MESSAGE);

    // Show() chooses the message by this flag, so it is set before the call.
    popup.isNewTile = true;
    popup.Show(
        2621440, [] {}, nullptr);
    EXPECT_EQ(app->textAt(kPopupMessage),
              std::string(ASSET_MESSAGE::NEW_REGISTERED_TILE_MESSAGE) + "\nTotal size: 2 MB");
    EXPECT_FALSE(shown(kPopupCancel)) << "no cancel action, no cancel button";

    // Cleared again because the same popup goes on to show the error.
    popup.isNewTile = false;
    popup.Error(
        3670016, [] {}, nullptr);
    EXPECT_EQ(app->textAt(kPopupTitle), "CONNECTION ERRORS!");
    EXPECT_EQ(app->textAt(kPopupMessage),
              "Could not connect to server.\nPlease check your connection and try again.\nTotal size: 4 MB");
    EXPECT_TRUE(shown(kPopupConfirm));
    EXPECT_FALSE(shown(kPopupCancel));
}

TEST_F(PopupTest, ProgressShowsTheSliderAndAmountsWithoutButtons) {
    // About 0.05 MB of 10 MB, or half a percent: the amount and the percentage both round to 0,
    // while the slider is held at its lowest value of 0.01.
    DownloadStatus status{10485760, 52429, 0.005f, false};
    // No Show() comes first: a status alone is enough to bring the popup up in its progress form.
    popup.updateFromDownloadStatus(status);
    EXPECT_TRUE(popup.isDownloading());
    EXPECT_EQ(app->textAt(kPopupTitle), "DOWNLOAD NEW ASSETS");
    EXPECT_EQ(app->textAt(kPopupMessage), std::string(ASSET_MESSAGE::NEW_ASSET_MESSAGE)) << "no size line";
    EXPECT_EQ(app->textAt(kPopupPercentage), "0%");
    EXPECT_FALSE(fillShown()) << "below 1 % the fill is hidden";
    EXPECT_FLOAT_EQ(popup.progressSlider->value(), 0.01f);
    EXPECT_EQ(popup.downloadedText->text, "0 MB / 10 MB");
    EXPECT_FALSE(shown(kPopupConfirm) || shown(kPopupCancel));

    status = {10485760, 10485760, 1.0f, true};
    popup.updateFromDownloadStatus(status);
    EXPECT_EQ(app->textAt(kPopupPercentage), "100%");
    EXPECT_TRUE(fillShown());
    EXPECT_FLOAT_EQ(popup.progressSlider->value(), 1.0f);
    EXPECT_EQ(popup.downloadedText->text, "10 MB / 10 MB");
}

TEST_F(PopupTest, ConfirmRunsOnceAndStaysCancelRunsOnceAndHides) {
    int confirmed = 0, cancelled = 0;
    popup.Show(
        5 << 20, [&] { ++confirmed; }, [&] { ++cancelled; });
    app->step();
    // The popup must lie strictly above every other canvas, or another one could cover its buttons
    // or take their taps.
    const int front = popup.GetComponent<Canvas>()->sortingOrder;
    for (Canvas* c : Canvas::all()) {
        if (c != popup.GetComponent<Canvas>()) {
            EXPECT_LT(c->sortingOrder, front);
        }
    }
    ASSERT_TRUE(app->click(kPopupConfirm));
    // A second confirmation, made directly, must not run the action again. The popup stays up,
    // ready to show the progress that follows.
    popup.onConfirm();
    EXPECT_EQ(confirmed, 1);
    EXPECT_TRUE(popup.isShowing());
    ASSERT_TRUE(app->click(kPopupCancel));
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(popup.isShowing());
    // The popup is already hidden and its cancel action used up, so this late call must change
    // nothing.
    popup.onCancel();
    EXPECT_EQ(cancelled, 1);
}

TEST_F(PopupTest, TheBackKeyDoesNothingWhileThePopupShows) {
    popup.Show(
        5 << 20, [] {}, [] {});
    app->pressBack();
    app->step(3);
    EXPECT_FALSE(ConfirmPopup2::instance) << "no exit question over the download question";
    EXPECT_TRUE(popup.isShowing());
    // Once the popup is gone the same key brings up the exit question, which shows that the popup
    // was what held it back.
    popup.Hide();
    app->pressBack();
    EXPECT_TRUE(app->runUntil([] { return ConfirmPopup2::instance.alive(); }, 1));
}
