// Bug reports from the whole app to the stand-in roster API: what is sent, and what the user is told.

#include "settings/ReportBugPopup.h"

#include "account/AuthenticationManager.h"
#include "app/MessagePopup.h"
#include "app/WaitingPopup.h"
#include "data/Endpoints.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "settings/SettingsPopup.h"
#include "tests/settings/SettingsFixture.h"

namespace tromo::testing {
namespace {

using namespace platform;

// Ends in a slash so that a child's name can be appended directly.
constexpr const char* kForm = "ReportBugPopup/Panel/";

class ReportBugPopupTest : public SettingsFixture {
protected:
    // Goes through the settings popup's own button, so these tests cover that entry too. The
    // reference points at the live component and holds only while the popup is open.
    ReportBugPopup& openFromSettings() {
        openSettings();
        EXPECT_TRUE(app->click("SettingsPopup/Panel/Layout/Support/ReportBugButton"));
        EXPECT_TRUE(app->runUntil([] { return ReportBugPopup::instanceObject.get() != nullptr; }, 3));
        app->step(2);
        return *ReportBugPopup::instanceObject->GetComponent<ReportBugPopup>();
    }
    // A failed ASSERT_TRUE leaves only this helper, so the calling test runs on with the form
    // partly filled.
    void fill(const std::string& title, const std::string& message) {
        ASSERT_TRUE(app->type(std::string(kForm) + "TitleInput", title));
        ASSERT_TRUE(app->type(std::string(kForm) + "MessageInput", message));
    }
    // Sends and waits for the answer's message, whose title and text it returns.
    std::pair<std::string, std::string> sendAndAnswer() {
        EXPECT_TRUE(app->click(std::string(kForm) + "SendButton"));
        const auto text = popupText(20);
        EXPECT_TRUE(app->runUntil([] { return !WaitingPopup::Instance; }, 3)) << "the waiting popup goes";
        return text;
    }
};

// Fills the form one field at a time to pin down when the button unlocks, then follows a single
// report from the click to what the roster API stored and to the popup's closing.
TEST_F(ReportBugPopupTest, AReportIsSentWithTheAccountAndClosesOnceAcknowledged) {
    start();
    signIn();
    ReportBugPopup& popup = openFromSettings();
    ASSERT_TRUE(popup.sendButton);
    EXPECT_FALSE(popup.sendButton->interactable) << "nothing to send yet";
    ASSERT_TRUE(app->type(std::string(kForm) + "MessageInput", "The roster froze"));
    EXPECT_FALSE(popup.sendButton->interactable) << "a report without a title cannot be sent";
    ASSERT_TRUE(app->type(std::string(kForm) + "TitleInput", "Frozen roster"));
    EXPECT_TRUE(popup.sendButton->interactable);

    // Success comes with an empty title, while the failures in the other tests carry SORRY.
    EXPECT_EQ(sendAndAnswer(), std::make_pair(std::string(), std::string("Message has been sent.")));
    const auto reports = roster.bugReports();
    ASSERT_EQ(reports.size(), 1u);
    const auto& sent = reports.front();
    EXPECT_EQ(sent["Title"], "Frozen roster");
    EXPECT_EQ(sent["Message"], "The roster froze");
    EXPECT_EQ(sent["CognitoUserName"], AuthenticationManager::CongnitoUserName());
    EXPECT_EQ(sent["TromoID"], AuthenticationManager::TromoID());
    EXPECT_FALSE(sent["DeviceInfo"].get<std::string>().empty());
    // The fixture notes one time-out for each request to the report address, so a size of 1 also
    // shows that the app sent the report just once.
    ASSERT_EQ(reportTimeouts->size(), 1u);
    EXPECT_DOUBLE_EQ(reportTimeouts->front(), ENDPOINTS::REPORT_BUG_REQUEST_TIME_OUT);

    ASSERT_NE(ReportBugPopup::instanceObject.get(), nullptr) << "open until the message is dismissed";
    ASSERT_TRUE(app->click("MessagePopup/Panel/CloseButton"));
    EXPECT_TRUE(app->runUntil([] { return ReportBugPopup::instanceObject.get() == nullptr; }, 3));
}

TEST_F(ReportBugPopupTest, ARefusedReportKeepsTheFormForAnotherTry) {
    start();
    // Signed out, the roster API refuses the report for want of a token.
    ReportBugPopup& popup = openFromSettings();
    fill("Crash", "On start");
    EXPECT_EQ(sendAndAnswer(),
              std::make_pair(std::string("SORRY"), std::string("Please login to your account\n"
                                                               "and check your connection to submit.")));
    EXPECT_TRUE(roster.bugReports().empty());
    ASSERT_TRUE(app->click("MessagePopup/Panel/CloseButton"));
    // Gives the form a few frames in which it would close if dismissing the message closed it, as
    // happens after a success.
    app->step(3);
    // Compares with the object opened at the start, so the text checked below was kept and not put
    // into a new form.
    ASSERT_EQ(ReportBugPopup::instanceObject.get(), &popup.gameObject());
    EXPECT_EQ(popup.nameInput->text(), "Crash");
    EXPECT_EQ(popup.messageInput->text(), "On start");
}

// Signs in while the API still answers, because signIn waits for the roster result; the switch to
// connection errors comes just before sending.
TEST_F(ReportBugPopupTest, AnUnansweredReportAsksToCheckTheConnection) {
    start();
    signIn();
    ReportBugPopup& popup = openFromSettings();
    fill("Crash", "On start");
    *rosterUnreachable = true;
    EXPECT_EQ(sendAndAnswer(),
              std::make_pair(
                  std::string("SORRY"),
                  std::string("Could not connect to server.\nPlease check your connection and try again.")));
    // The fixture's handler answers with the error instead of forwarding, so the request never
    // gets to the API.
    EXPECT_TRUE(roster.bugReports().empty());
    EXPECT_EQ(ReportBugPopup::instanceObject.get(), &popup.gameObject());
}

} // namespace
} // namespace tromo::testing
