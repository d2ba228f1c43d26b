/*
 * Drives the message, confirmation and waiting popups inside a running app that has already
 * reached Login. A test asks for a popup through a static Create, steps frames until the popup's
 * static instance reference is alive, then clicks by object path, presses back or lets time pass.
 * The outcome is read from callback counters, the texts on screen and the popups left in the
 * scene. Creation can wait for a template to load, so the instance must be seen alive before a
 * test reads through it.
 */
#include <gtest/gtest.h>

#include "app/ConfirmPopup2.h"
#include "app/MessagePopup.h"
#include "app/Utils.h"
#include "app/WaitingPopup.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "tests/app/ShellFixture.h"

using namespace tromo;
using namespace tromo::platform;
using tromo::testing::ShellFixture;

namespace {
using Popups = ShellFixture;

int countOf(const std::vector<MessagePopup*>& popups) { return static_cast<int>(popups.size()); }
} // namespace

TEST_F(Popups, AMessageReplacesTheOneShowingAndRunsItsCloseAction) {
    int firstClosed = 0, secondClosed = 0;
    MessagePopup::Create("SORRY", "first", [&] { ++firstClosed; });
    ASSERT_TRUE(app->runUntil([] { return MessagePopup::instanceObject.alive(); }));
    // The second request comes while the first popup is alive. One step is then enough to close
    // the first, run its action once and put the new one in its place.
    MessagePopup::Create("SORRY", "second", [&] { ++secondClosed; });
    app->step();
    EXPECT_EQ(firstClosed, 1);
    EXPECT_EQ(countOf(app->findAll<MessagePopup>()), 1);
    ASSERT_TRUE(MessagePopup::instanceObject);
    EXPECT_EQ(MessagePopup::instanceObject->messageText->text, "second");

    ASSERT_TRUE(app->click("MessagePopup/Panel/CloseButton"));
    app->step();
    EXPECT_EQ(secondClosed, 1);
    EXPECT_FALSE(MessagePopup::instanceObject);
    EXPECT_FALSE(Utils::hasPopup());
}

TEST_F(Popups, AMessageWithoutTitleShowsOnlyTheMessage) {
    MessagePopup::Create("", "Only this", nullptr);
    ASSERT_TRUE(app->runUntil([] { return MessagePopup::instanceObject.alive(); }));
    // An empty title leaves no Title object to find at that path, rather than a title with empty
    // text.
    EXPECT_FALSE(app->object("MessagePopup/Panel/Title"));
    EXPECT_EQ(app->textAt("MessagePopup/Panel/Message"), "Only this");
}

TEST_F(Popups, APopupIsDrawnInFrontOfEverythingAndBlocksWhatIsBelow) {
    ASSERT_TRUE(app->click("Canvas/PreLoginPane/PreLoginButton"));
    // This click is the control for the last line: it proves the path and the form work, so the
    // later failure can only come from the popup.
    ASSERT_TRUE(app->click("Canvas/LoginForm/EmailInput")) << "reachable before the popup";
    MessagePopup::Create("SORRY", "message", nullptr);
    ASSERT_TRUE(app->runUntil([] { return MessagePopup::instanceObject.alive(); }));
    app->step();
    Canvas* popupCanvas = MessagePopup::instanceObject->GetComponent<Canvas>();
    // The popup must beat the highest order in the app, not just the login canvas. EXPECT_GT also
    // rejects a tie, which would leave the drawing order open.
    for (Canvas* other : app->engine().FindObjectsOfType<Canvas>(true)) {
        if (other != popupCanvas) {
            EXPECT_GT(popupCanvas->sortingOrder, other->sortingOrder);
        }
    }
    EXPECT_FALSE(app->click("Canvas/LoginForm/EmailInput"));
}

TEST_F(Popups, ConfirmationRunsOnlyTheChosenAction) {
    struct Case {
        const char* button;
        int yes, no;
    };
    // The two numbers are the expected runs of the yes and no actions, so NoButton expects 0 and
    // 1. The counters are created anew in each round. The popup must be gone at the end of a
    // round, or the next wait would be satisfied by the old instance.
    for (const Case& c : {Case{"YesButton", 1, 0}, Case{"NoButton", 0, 1}}) {
        int yes = 0, no = 0;
        ConfirmPopup2::Create("EXIT", "Do you want to exit?", "", [&] { ++yes; }, [&] { ++no; });
        ASSERT_TRUE(app->runUntil([] { return ConfirmPopup2::instance.alive(); }));
        EXPECT_FALSE(app->object("ConfirmPopup2/Panel/Warning")) << "an empty warning shows nothing";
        ASSERT_TRUE(app->click(std::string("ConfirmPopup2/Panel/") + c.button));
        app->step();
        EXPECT_EQ(yes, c.yes) << c.button;
        EXPECT_EQ(no, c.no) << c.button;
        EXPECT_FALSE(ConfirmPopup2::instance);
    }
    // Both actions raise the same counter, so a zero shows that neither ran.
    int any = 0;
    ConfirmPopup2::Create("T", "M", "careful", [&] { ++any; }, [&] { ++any; });
    ASSERT_TRUE(app->runUntil([] { return ConfirmPopup2::instance.alive(); }));
    EXPECT_EQ(app->textAt("ConfirmPopup2/Panel/Warning"), "careful");
    app->pressBack();
    EXPECT_FALSE(ConfirmPopup2::instance) << "the back key closes it";
    EXPECT_EQ(any, 0) << "closing another way runs neither action";
}

TEST_F(Popups, ASecondWaitingRequestReplacesTheFirstWithAFreshTimeOut) {
    WaitingPopup::Create("A");
    ASSERT_TRUE(app->runUntil([] { return WaitingPopup::Instance.alive(); }));
    // Uses up ten seconds of the first popup's time. Had B inherited the rest, its timeOut would
    // be near 20, so a value above 29 proves a fresh start.
    app->advance(10);
    WaitingPopup::Create("B");
    app->step(2);
    ASSERT_EQ(app->findAll<WaitingPopup>().size(), 1u);
    EXPECT_EQ(WaitingPopup::Instance->uiText->text, "B");
    EXPECT_GT(WaitingPopup::Instance->timeOut, 29.0f);
}

TEST_F(Popups, TheBackKeyNeverClosesTheWaitingPopup) {
    WaitingPopup::Create("Waiting...");
    ASSERT_TRUE(app->runUntil([] { return WaitingPopup::Instance.alive(); }));
    app->pressBack();
    app->step();
    EXPECT_TRUE(WaitingPopup::Instance);
    EXPECT_FALSE(ConfirmPopup2::instance) << "nor does it ask to exit while waiting";
}

TEST_F(Popups, AWaitingPopupGivesUpAfterThirtySecondsAndOffersTheWayHome) {
    WaitingPopup::Create("Logging in...");
    ASSERT_TRUE(app->runUntil([] { return WaitingPopup::Instance.alive(); }));
    // Together with the short limit on the next wait, this brackets the time-out: still waiting at
    // 29.5 s, given up soon after.
    app->advance(29.5f);
    EXPECT_TRUE(WaitingPopup::Instance);
    EXPECT_FALSE(MessagePopup::instanceObject);
    ASSERT_TRUE(app->runUntil([] { return MessagePopup::instanceObject.alive(); }, 2));
    app->step();
    EXPECT_FALSE(WaitingPopup::Instance);
    EXPECT_TRUE(app->findAll<WaitingPopup>().empty());
    EXPECT_EQ(app->textAt("MessagePopup/Panel/Title"), "SORRY");
    EXPECT_EQ(app->textAt("MessagePopup/Panel/Message"),
              "Please login to your account\nand check your connection to submit.");
    // Start-up has already logged this line once, so finding it proves nothing. The count must
    // grow by exactly one after the close button.
    const auto before = std::count(app->logLines().begin(), app->logLines().end(), "loadScene Login");
    ASSERT_TRUE(app->click("MessagePopup/Panel/CloseButton"));
    app->step(3);
    EXPECT_EQ(std::count(app->logLines().begin(), app->logLines().end(), "loadScene Login"), before + 1);
}

TEST_F(Popups, ACloseWhileTheTemplateIsStillLoadingCancelsTheCreation) {
    // Nothing has loaded the template in this run, so the creation has to wait for it.
    ASSERT_FALSE(app->host().content().isKept("WaitingPopup"));
    // No frame runs between the two calls, so the close arrives while the creation is still
    // pending.
    WaitingPopup::Create("Deleting Account...");
    WaitingPopup::close();
    app->advance(1);
    EXPECT_TRUE(app->findAll<WaitingPopup>().empty());
    // Longer than the thirty-second limit, so a time-out that survived the cancellation would show
    // its message by now.
    app->advance(31);
    EXPECT_FALSE(MessagePopup::instanceObject) << "a cancelled popup never times out";
}
