/*
 * Runs the award popup inside a whole app and follows it from its creation through paging to
 * replacement and closing, counting the calls of its close actions. A popup with messages opens
 * some frames after Create, so the second test waits on instanceObject before it touches the
 * popup. Titles and messages are paired by page, and the final page swaps the next button for the
 * OK button.
 */
#include "registration/BarcodeAwardedPopup.h"

#include "platform/ui/Text.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

namespace tromo::testing {
namespace {

TEST(BarcodeAwardedPopup, WithoutMessagesNothingOpensAndTheCloseActionRunsAtOnce) {
    TestApp app;
    ASSERT_TRUE(app.reachHomeOrLogin());
    int closed = 0;
    bool completed = false;
    BarcodeAwardedPopup::Create(
        {"TITLE"}, {}, [&] { ++closed; }, [&](BarcodeAwardedPopup&) { completed = true; });
    // No frame has run since Create, so a count of 1 means the action was called inside Create
    // itself, not by a later close.
    EXPECT_EQ(closed, 1);
    app.advance(1);
    EXPECT_FALSE(app.find<BarcodeAwardedPopup>());
    EXPECT_FALSE(completed);
}

TEST(BarcodeAwardedPopup, ATitleListShorterThanTheMessagesKeepsItsLastTitleAndAReplacedPopupRunsItsAction) {
    TestApp app;
    ASSERT_TRUE(app.reachHomeOrLogin());
    int firstClosed = 0, secondClosed = 0;
    BarcodeAwardedPopup::Create(
        {"ONE"}, {"a", "b"}, [&] { ++firstClosed; }, nullptr);
    ASSERT_TRUE(app.runUntil([] { return BarcodeAwardedPopup::instanceObject.get() != nullptr; }, 2));
    ASSERT_TRUE(app.click("BarcodeAwardedPopup/Panel/NextButton"));
    BarcodeAwardedPopup& award = *BarcodeAwardedPopup::instanceObject;
    EXPECT_EQ(award.titleText->text, "ONE");
    EXPECT_EQ(award.messageText->text, "b");
    EXPECT_EQ(award.titleText->color, award.titleColor);

    // Goes empty once the first popup is destroyed; instanceObject alone could not tell the old
    // popup from its replacement.
    const platform::Ref<BarcodeAwardedPopup> first(award);
    BarcodeAwardedPopup::Create(
        {}, {"only"}, [&] { ++secondClosed; }, nullptr);
    ASSERT_TRUE(app.runUntil([&] { return !first && BarcodeAwardedPopup::instanceObject; }, 2));
    app.step();
    EXPECT_EQ(firstClosed, 1);
    EXPECT_EQ(app.findAll<BarcodeAwardedPopup>().size(), 1u);
    // One message makes the first page also the last.
    EXPECT_TRUE(BarcodeAwardedPopup::instanceObject->okButtonObject->activeSelf());
    EXPECT_FALSE(BarcodeAwardedPopup::instanceObject->nextButtonObject->activeSelf());
    ASSERT_TRUE(app.click("BarcodeAwardedPopup/Panel/OkButton"));
    app.step();
    EXPECT_EQ(secondClosed, 1);
    EXPECT_FALSE(BarcodeAwardedPopup::instanceObject);
}

} // namespace
} // namespace tromo::testing
