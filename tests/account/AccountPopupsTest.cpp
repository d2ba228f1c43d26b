/*
 * Drives the account popups as a user would, by object path, and checks what they show, what
 * reaches the user pool and what is kept afterwards. Most tests make an account directly on the
 * pool, start the app, open a popup and run frames until it appears or the pool has answered.
 * Popups are looked up anew after each such wait, since they can close or be replaced between
 * frames. The age arithmetic is also tested alone, with fixed dates, because the popup's own test
 * depends on today's date.
 */
#include "account/BirthdayConfirmPopup.h"
#include "account/DateSelector.h"
#include "account/DeleteAccountPopup.h"
#include "account/FormFields.h"
#include "account/ResetPasswordPopup.h"
#include "account/UnderageMessagePopup.h"
#include "account/UserNamePopup.h"
#include "app/MessagePopup.h"
#include "app/Utils.h"
#include "app/WaitingPopup.h"
#include "data/Endpoints.h"
#include "data/PlayerPrefConstants.h"
#include "platform/store/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "roster_api/RosterManager.h"
#include "services/rosterapi/RosterApiModule.h"
#include "tests/account/RosterAccountFixture.h"
#include "tests/platform/userpool/LoopbackHttpClient.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace tromo::testing {
namespace {

using namespace std::chrono;
using platform::Button;
using platform::Color;
using platform::Dropdown;
using platform::GameObject;
using platform::InputField;
using platform::Text;
using S = AUTHENTICATION_STATUS;
using Step = RESET_PASSWORD_STEP;

// Wrapped in std::string wherever a path is joined to it, since two character pointers can't be
// added.
constexpr const char* kReset = "ResetPasswordPopup/Panel/";
constexpr Color kRed{1, 0, 0, 1};


// Whether any file under the folder holds the text.
bool anyFileHolds(const std::filesystem::path& folder, const std::string& text) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // Read as raw bytes, so a text with characters outside ASCII is compared in its UTF-8 form
        // without any conversion.
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        if (bytes.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// The app on the stand-in user pool, with the stand-in roster API on a second loopback port for the
// account deletion.
class AccountPopups : public RosterAccountFixture {
protected:
    void signIn(const std::string& email, const std::string& password) {
        // Login returns before the pool has answered, so frames are run until the manager reports
        // the sign-in. The extra time afterwards lets work that follows a sign-in proceed before
        // the test goes on.
        auth().Login(email, password);
        ASSERT_TRUE(app->runUntil([this] { return auth().isAuthenticated(); }, 20));
        app->advance(1);
    }

    template <class T> T* component(const std::string& path) const {
        // A missing object and an object without the component both give null.
        GameObject* o = app->object(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    InputField& field(const std::string& path) const {
        InputField* f = component<InputField>(path);
        // EXPECT is used because ASSERT returns without a value, which doesn't compile in a
        // function that returns a reference. The path is printed to tell which field was missing.
        EXPECT_NE(f, nullptr) << path;
        return *f;
    }
    bool interactable(const std::string& path) const {
        Button* b = component<Button>(path);
        // A missing button gives false too, so a true answer shows both that the button exists and
        // that it takes clicks.
        return b && b->IsInteractable();
    }
    ResetPasswordPopup* reset() const {
        // Looked up on every call rather than kept, because Create can replace the popup and its
        // buttons can close it.
        GameObject* o = ResetPasswordPopup::instanceObject.get();
        return o ? o->GetComponent<ResetPasswordPopup>() : nullptr;
    }
    // Replaces what a field holds, as a user would by typing it anew.
    void retype(const std::string& path, const std::string& text) {
        field(path).setText({});
        ASSERT_TRUE(app->type(path, text));
    }
    void closeMessage() {
        if (MessagePopup* m = MessagePopup::instanceObject.get())
            m->Close();
        // The frame lets the close take effect before the test touches what was behind the
        // message.
        app->step();
    }

};

// The steps run EMAIL, MESSAGE, CONFIRM, back to MESSAGE for a second code, CONFIRM again and then
// COMPLETE. Each part relies on the step where the previous one left the popup.
TEST_F(AccountPopups, APasswordIsResetFromTheLoginSceneToComplete) {
    const std::string oldPassword = "Old-Passw0rd!";
    // The two characters outside ASCII check that the password reaches the pool unchanged: the
    // sign-in at the end only works if both requests carry the same text.
    const std::string newPassword = "N3w-\u00dfecret\u2603!";
    makeAccount("tromo-reset-01", "rae@tesselon.example", oldPassword);
    startApp();
    ASSERT_EQ(app->activeSceneName(), "Login");
    ASSERT_TRUE(
        app->runUntil([this] { return app->object("Canvas/PreLoginPane/PreLoginButton") != nullptr; }, 5));
    ASSERT_TRUE(app->click("Canvas/PreLoginPane/PreLoginButton"));
    ASSERT_TRUE(app->click("Canvas/LoginForm/ForgotPasswordButton"));
    ASSERT_TRUE(app->runUntil([this] { return reset() != nullptr; }, 5));
    app->step();
    EXPECT_EQ(reset()->currentStep(), Step::EMAIL);
    EXPECT_EQ(app->textAt(std::string(kReset) + "Title"), "Reset Password");
    EXPECT_FALSE(interactable(std::string(kReset) + "ConfirmButton"));
    EXPECT_FALSE(app->object(std::string(kReset) + "GetCodeButton"));

    // Only a bare address lets the request go.
    const std::string email = std::string(kReset) + "EmailPanel/EmailInput";
    // Counted before the loop, so one comparison after it covers all the refused addresses
    // together.
    const int before = *poolRequests;
    // In turn: a leading space, a trailing space, a display name around the address, no domain,
    // and no @ at all.
    for (const char* typed :
         {" rae@tesselon.example", "rae@tesselon.example ", "Rae <rae@tesselon.example>", "rae@", "rae"}) {
        retype(email, typed);
        EXPECT_TRUE(app->object(email + "/ActiveMark")) << "the mark shows while the field holds text";
        EXPECT_FALSE(interactable(std::string(kReset) + "ConfirmButton")) << typed;
        // The result is ignored because the button is disabled; what counts is that the step and
        // the request count stay as they were.
        app->click(std::string(kReset) + "ConfirmButton");
        app->step(2);
        EXPECT_EQ(reset()->currentStep(), Step::EMAIL);
    }
    EXPECT_EQ(*poolRequests, before) << "nothing was asked of the pool";
    field(email).setText({});
    app->step();
    EXPECT_FALSE(app->object(email + "/ActiveMark"));
    // Called directly because the button is disabled while the field is empty, and this reaches
    // the check behind it.
    reset()->confirm();
    EXPECT_EQ(component<Text>(email + "/Placeholder")->color, FormFields::kMissingColor)
        << "an empty address turns its placeholder red";

    retype(email, "rae@tesselon.example");
    ASSERT_TRUE(interactable(std::string(kReset) + "ConfirmButton"));
    ASSERT_TRUE(app->click(std::string(kReset) + "ConfirmButton"));
    // The notice shows only once the pool has answered, hence the wait. Going on from the notice
    // needs no request, so that step is checked right after its click.
    ASSERT_TRUE(app->runUntil([this] { return reset()->currentStep() == Step::MESSAGE; }, 10));
    EXPECT_EQ(app->textAt(std::string(kReset) + "MessagePanel/Message"),
              "Send code via email: <#EAFF00>rae@tesselon.example</color>");

    ASSERT_TRUE(app->click(std::string(kReset) + "ConfirmButton"));
    EXPECT_EQ(reset()->currentStep(), Step::CONFIRM);
    ASSERT_TRUE(app->object(std::string(kReset) + "ConfirmPanel/GetCodeButton"));
    // Both empty fields show what is missing, and nothing is sent.
    const int requests = *poolRequests;
    reset()->confirm();
    EXPECT_EQ(component<Text>(std::string(kReset) + "ConfirmPanel/CodeInput/Placeholder")->color,
              FormFields::kMissingColor);
    EXPECT_EQ(component<Text>(std::string(kReset) + "ConfirmPanel/PasswordInput/Placeholder")->color,
              FormFields::kMissingColor);
    // A few frames give a request sent by mistake the time to reach the counter.
    app->step(3);
    EXPECT_EQ(*poolRequests, requests);

    // A new code, asked for from this step, brings the popup back to the notice.
    const std::string firstCode = codeFor("rae@tesselon.example", "reset-password");
    // firstCode had to be read before this click, because codeFor gives the latest code and would
    // return the second one afterwards.
    ASSERT_TRUE(app->click(std::string(kReset) + "ConfirmPanel/GetCodeButton"));
    ASSERT_TRUE(app->runUntil([this] { return reset()->currentStep() == Step::MESSAGE; }, 10));
    const std::string code = codeFor("rae@tesselon.example", "reset-password");
    // Also catches a missing message, for which codeFor returns an empty string.
    ASSERT_EQ(code.size(), 6u);
    ASSERT_TRUE(app->click(std::string(kReset) + "ConfirmButton"));

    const std::string password = std::string(kReset) + "ConfirmPanel/PasswordInput";
    const std::string score = std::string(kReset) + "ConfirmPanel/PasswordScore";
    // The code goes in before the passwords are graded, so an empty code can't be the reason the
    // button stays disabled below.
    ASSERT_TRUE(app->type(std::string(kReset) + "ConfirmPanel/CodeInput", code));
    // Only a strong password lets the confirmation go; the strength says why.
    const struct {
        const char* typed;
        const char* reads;
        Color color;
    } grades[] = {{"abc", "Weak", kRed}, {"Ab1-xyz", "Medium", Color{1, 0.92f, 0.016f, 1}}};
    for (const auto& grade : grades) {
        retype(password, grade.typed);
        EXPECT_EQ(app->textAt(score), grade.reads);
        EXPECT_EQ(component<Text>(score)->color, grade.color);
        EXPECT_FALSE(interactable(std::string(kReset) + "ConfirmButton")) << grade.typed;
    }
    field(password).setText({});
    EXPECT_EQ(app->textAt(score), "Blank");
    ASSERT_TRUE(app->type(password, newPassword));
    EXPECT_EQ(app->textAt(score), "Strong");
    EXPECT_EQ(component<Text>(score)->color, (Color{0, 1, 0, 1}));
    // Looking for the first three characters is enough to tell masked from shown: the plain text
    // starts with them.
    EXPECT_EQ(component<Text>(password + "/Text")->text.find("N3w"), std::string::npos) << "masked";
    ASSERT_TRUE(app->click(std::string(kReset) + "ConfirmPanel/ShowPasswordButton"));
    EXPECT_EQ(component<Text>(password + "/Text")->text, newPassword);
    EXPECT_EQ(app->textAt(std::string(kReset) + "ConfirmPanel/ShowPasswordButton/Label"), "Hide");
    EXPECT_TRUE(field(password).isFocused()) << "the field keeps the focus";
    ASSERT_TRUE(app->click(std::string(kReset) + "ConfirmPanel/ShowPasswordButton"));
    EXPECT_EQ(component<Text>(password + "/Text")->text.find("N3w"), std::string::npos);
    EXPECT_EQ(app->textAt(std::string(kReset) + "ConfirmPanel/ShowPasswordButton/Label"), "Show");

    // Emptied so that the comparison below is exact: confirming must announce this one status and
    // no other, such as a sign-in.
    statuses.clear();
    ASSERT_TRUE(interactable(std::string(kReset) + "ConfirmButton"));
    ASSERT_TRUE(app->click(std::string(kReset) + "ConfirmButton"));
    ASSERT_TRUE(app->runUntil([this] { return reset()->currentStep() == Step::COMPLETE; }, 10));
    EXPECT_EQ(statuses, std::vector<S>{S::FORGOT_PASSWORD_CONFIRM_SUCCESSFUL});
    EXPECT_EQ(app->textAt(std::string(kReset) + "Title"), "Complete");
    EXPECT_EQ(component<Text>(std::string(kReset) + "Title")->color, (Color{0, 1, 0, 1}));
    EXPECT_FALSE(app->object(std::string(kReset) + "ConfirmButton"));
    EXPECT_FALSE(app->object(std::string(kReset) + "CancelButton"));
    ASSERT_TRUE(app->click(std::string(kReset) + "OkButton"));
    app->step();
    EXPECT_FALSE(ResetPasswordPopup::instanceObject);
    EXPECT_TRUE(app->logged("currentStep COMPLETE"));
    EXPECT_TRUE(app->logged("onAuthStatusChanged FORGOT_PASSWORD_CONFIRM_SUCCESSFUL"));

    // The first code was replaced by the second; the new password is the one that signs in.
    EXPECT_NE(firstCode, code);
    // Shows that the pool really took the new password, not just that the popup reached its last
    // step.
    signIn("rae@tesselon.example", newPassword);

    // What was typed as a password went to the service and nowhere else.
    for (const std::string& secret : {newPassword, oldPassword}) {
        for (const std::string& line : app->logLines())
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        EXPECT_FALSE(anyFileHolds(app->dataDir(), secret));
        EXPECT_FALSE(anyFileHolds(devstackDir, secret));
    }
}

TEST_F(AccountPopups, CancelStepsBackAndARefusedCodeLeavesTheStep) {
    makeAccount("tromo-reset-02", "cy@tesselon.example", "Old-Passw0rd!");
    startApp();
    ResetPasswordPopup::Create();
    ASSERT_TRUE(app->runUntil([this] { return reset() != nullptr; }, 5));
    ASSERT_TRUE(app->type(std::string(kReset) + "EmailPanel/EmailInput", "cy@tesselon.example"));
    reset()->confirm();
    ASSERT_TRUE(app->runUntil([this] { return reset()->currentStep() == Step::MESSAGE; }, 10));
    ASSERT_TRUE(app->click(std::string(kReset) + "CancelButton"));
    EXPECT_EQ(reset()->currentStep(), Step::EMAIL);
    // Goes straight to the last form without passing through the notice; the code sent earlier
    // isn't used.
    reset()->setCurrentStep(Step::CONFIRM);
    // Both fields are filled, so the form has nothing missing to mark and the attempt fails on the
    // code.
    ASSERT_TRUE(app->type(std::string(kReset) + "ConfirmPanel/CodeInput", "000000"));
    ASSERT_TRUE(app->type(std::string(kReset) + "ConfirmPanel/PasswordInput", "Fresh-Start8"));
    reset()->confirm();
    const auto [title, message] = popupText(5);
    EXPECT_EQ(title, "SORRY");
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(reset()->currentStep(), Step::CONFIRM) << "the step stays for another try";
    closeMessage();

    // Opening another replaces this one; cancel on the first step closes.
    GameObject* first = ResetPasswordPopup::instanceObject.get();
    ResetPasswordPopup::Create();
    ASSERT_TRUE(
        app->runUntil([&] { return reset() && ResetPasswordPopup::instanceObject.get() != first; }, 5));
    app->step();
    // Counted over all the popups in the app, since instanceObject alone would not reveal an old
    // one left behind.
    EXPECT_EQ(app->findAll<ResetPasswordPopup>().size(), 1u);
    EXPECT_EQ(reset()->currentStep(), Step::EMAIL);
    ASSERT_TRUE(app->click(std::string(kReset) + "CancelButton"));
    app->step();
    EXPECT_TRUE(app->findAll<ResetPasswordPopup>().empty());
}

// The date `days` whole days before today, on the local calendar.
year_month_day daysAgo(int days) {
    // Rounding down to the day drops the time, and the subtraction is done on a day count, so
    // month ends and leap days come out right when it is turned back into a date.
    return year_month_day{floor<std::chrono::days>(DateSelector::localNow()) - std::chrono::days{days}};
}

// The gate is opened three times: under age, just old enough, and with a date already stored. Each
// part needs what the one before it left in the preferences.
TEST_F(AccountPopups, TheAgeGateCountsThirteenYearsOf365Days) {
    startApp();
    // One day short of 13 x 365 days: under age, and closing the message ends the app.
    int opened = 0;
    BirthdayConfirmPopup::Create([&] { ++opened; });
    ASSERT_TRUE(app->runUntil([&] { return opened == 1; }, 5)) << "called back once the gate is open";
    app->step();
    const std::string panel = "BirthdayConfirmPopup/Panel/";
    auto* gate = app->find<BirthdayConfirmPopup>();
    ASSERT_NE(gate, nullptr);
    DateSelector& selector = *gate->birthSelector;
    EXPECT_EQ(selector.GetDate(), daysAgo(0)) << "the selector starts on today";
    EXPECT_EQ(selector.yearDropdown->options.front(), "1905");
    EXPECT_EQ(selector.yearDropdown->options.back(), std::to_string(static_cast<int>(daysAgo(0).year())));
    // Lists count from 0, so April, the fourth month, is at 3.
    EXPECT_EQ(selector.monthDropdown->options[3], "Apr");
    // All 31 days are on offer, and the list isn't cut to the month's length, which is what makes
    // the 31st of April possible below.
    EXPECT_EQ(selector.dayDropdown->options.size(), 31u);
    EXPECT_FALSE(interactable(panel + "ContinueButton")) << "nothing chosen yet";
    // The terms open outside the app and leave the gate as it was, still waiting for a date.
    ASSERT_TRUE(app->click(panel + "TermsButton"));
    ASSERT_FALSE(app->device().openedUrls.empty());
    EXPECT_TRUE(app->device().openedUrls.back().ends_with("pages/terms"));

    // The 31st of April, chosen in the lists, is no date: continuing waits for one.
    ASSERT_TRUE(app->click(panel + "BirthSelector/Month"));
    app->step();
    // The list opens at this month; the wheel takes it up to April.
    const std::string months = panel + "BirthSelector/Month/Dropdown List";
    ASSERT_TRUE(app->object(months));
    // Thirty notches, one a frame, are more than the twelve rows, so April comes into view
    // whichever month the test runs in. The list's place is worked out anew for each notch.
    for (int i = 0; i < 30; ++i) {
        app->engine().input().queueScroll(
            platform::screenRect(*app->object(months)->rectTransform()).center(), {0, 1});
        app->step();
    }
    ASSERT_TRUE(app->click(panel + "BirthSelector/Month/Dropdown List/Content/Item 3"));
    // Index 30 is the 31st. With April this makes no valid date, so GetDate is empty and the
    // button is disabled again.
    selector.dayDropdown->setValue(30);
    EXPECT_EQ(app->textAt(panel + "BirthSelector/Month/Caption"), "Apr");
    EXPECT_FALSE(selector.GetDate());
    EXPECT_FALSE(interactable(panel + "ContinueButton"));

    // 13 x 365 is 4745, so this date lies 4744 days back, and 4744 / 365 rounds down to 12.
    selector.setDate(daysAgo(13 * 365 - 1));
    EXPECT_EQ(selector.GetAge(), 12);
    // Being under age doesn't disable the button: any real date can be submitted, and the age is
    // judged on continuing.
    ASSERT_TRUE(interactable(panel + "ContinueButton"));
    ASSERT_TRUE(app->click(panel + "ContinueButton"));
    ASSERT_TRUE(app->runUntil([] { return UnderageMessagePopup::instanceObject.get() != nullptr; }, 5));
    app->step();
    EXPECT_FALSE(app->find<BirthdayConfirmPopup>());
    // The second Create below depends on this: with a date stored it would call back at once and
    // show no gate.
    EXPECT_FALSE(Utils::didShowBirthDayPopup()) << "no date is kept for a user under age";
    // The app ends when the message is closed, not when it appears, so the user can read it first.
    EXPECT_FALSE(app->device().quitCalled);
    ASSERT_TRUE(app->click("UnderageMessagePopup/Panel/CloseButton"));
    app->step();
    EXPECT_TRUE(app->device().quitCalled);

    // Exactly 13 x 365 days, a few days short of the 13th birthday: old enough, and asked only once.
    app->device().quitCalled = false;
    opened = 0;
    BirthdayConfirmPopup::Create([&] { ++opened; });
    ASSERT_TRUE(app->runUntil([&] { return app->find<BirthdayConfirmPopup>() != nullptr; }, 5));
    app->step();
    gate = app->find<BirthdayConfirmPopup>();
    // One day further back than before: 4745 / 365 is exactly 13, the lowest age that passes.
    gate->birthSelector->setDate(daysAgo(13 * 365));
    EXPECT_EQ(gate->birthSelector->GetAge(), 13);
    ASSERT_TRUE(app->click(panel + "ContinueButton"));
    app->step();
    EXPECT_FALSE(app->find<BirthdayConfirmPopup>());
    EXPECT_FALSE(UnderageMessagePopup::instanceObject);
    EXPECT_TRUE(Utils::didShowBirthDayPopup());
    EXPECT_FALSE(app->preferences().getString(PlayerPrefConstants::USER_BIRTHDAY, "").empty());
    EXPECT_FALSE(app->device().quitCalled);

    opened = 0;
    BirthdayConfirmPopup::Create([&] { ++opened; });
    // Checked before any frame is run, so the callback must come from within Create itself. The
    // frames after it show that no gate follows late.
    EXPECT_EQ(opened, 1) << "a stored date calls back at once";
    app->step(5);
    EXPECT_FALSE(app->find<BirthdayConfirmPopup>());
}

TEST(DateSelectorAge, WholeDaysDividedBy365) {
    const year_month_day birth{year{2000}, month{3}, day{1}};
    // Builds a local time from a date and an hour, so the cases can fall just before and just
    // after midnight.
    const auto at = [](int y, unsigned m, unsigned d, int h) {
        return local_days{year_month_day{year{y}, month{m}, day{d}}} + hours{h};
    };
    // At 23:00 on the day of birth no whole day has passed yet.
    EXPECT_EQ(DateSelector::ageAt(birth, at(2000, 3, 1, 23)), 0);
    // Three leap days fall in the 13 years from March 2000, so 13 x 365 days end on the 26th of
    // February 2013, three days before the 13th birthday.
    EXPECT_EQ(DateSelector::ageAt(birth, at(2013, 2, 25, 23)), 12);
    // From 1 March 2000 to this midnight is 4745 days, giving 13. An hour earlier only 4744 whole
    // days had passed, which gave 12.
    EXPECT_EQ(DateSelector::ageAt(birth, at(2013, 2, 26, 0)), 13);
    EXPECT_EQ(DateSelector::ageAt(birth, at(1998, 3, 1, 0)), 0)
        << "a date still to come is no age, not a negative one";
}

TEST_F(AccountPopups, AUserNameIsCreatedOnceAndThenChanged) {
    // Made without a public name, so the popup opens in its create form; after the first submit
    // the same call opens the change form.
    makeAccount("tromo-name-01", "nia@tesselon.example", "Passw0rd!");
    startApp();
    signIn("nia@tesselon.example", "Passw0rd!");
    UserNamePopup::Create();
    ASSERT_TRUE(app->runUntil([this] { return app->find<UserNamePopup>() != nullptr; }, 5));
    app->step();
    const std::string panel = "UserNamePopup/Panel/";
    EXPECT_EQ(app->textAt(panel + "Title"), "CREATE YOUR USERNAME");
    EXPECT_FALSE(app->object(panel + "CloseButton")) << "a first name must be given";
    EXPECT_FALSE(interactable(panel + "SubmitButton"));
    app->pressBack();
    app->step();
    ASSERT_TRUE(app->find<UserNamePopup>()) << "the back key leaves it open";

    // Hebrew, an emoji that takes four bytes in UTF-8 and Latin letters in one name, which must
    // come back from the manager exactly as typed.
    const std::string name = "\u05e0\u05d9\u05d4 \U0001F3C0 Nia";
    ASSERT_TRUE(app->type(panel + "UsernameInput", name));
    ASSERT_TRUE(interactable(panel + "SubmitButton"));
    ASSERT_TRUE(app->click(panel + "SubmitButton"));
    // The popup closes itself only after the name has been accepted, so the manager's copy can be
    // checked straight after.
    ASSERT_TRUE(app->runUntil([this] { return app->find<UserNamePopup>() == nullptr; }, 10));
    EXPECT_EQ(auth().PreferredUsername, name);
    EXPECT_FALSE(WaitingPopup::Instance);

    UserNamePopup::Create();
    ASSERT_TRUE(app->runUntil([this] { return app->find<UserNamePopup>() != nullptr; }, 5));
    app->step();
    EXPECT_EQ(app->textAt(panel + "Title"), "CHANGE YOUR USERNAME");
    EXPECT_TRUE(app->object(panel + "CloseButton"));
    // A name the pool refuses is told at once; the popup stays for another try.
    ASSERT_TRUE(app->type(panel + "UsernameInput", std::string(5000, 'n')));
    // The form sets no bar to 5000 letters; the button takes the click and the refusal comes with
    // the answer.
    ASSERT_TRUE(app->click(panel + "SubmitButton"));
    const auto [title, message] = popupText(10);
    EXPECT_EQ(title, "SORRY");
    EXPECT_FALSE(message.empty());
    // The waiting popup must go after a refusal just as after a success, or it would stay over the
    // form.
    EXPECT_FALSE(WaitingPopup::Instance);
    EXPECT_TRUE(app->find<UserNamePopup>());
    closeMessage();
    app->pressBack();
    app->step();
    EXPECT_FALSE(app->find<UserNamePopup>()) << "with a name, the back key closes it";
}

TEST_F(AccountPopups, TheAccountIsDeletedOnlyAfterYes) {
    makeAccount("tromo-gone-01", "del@tesselon.example", "Passw0rd!");
    startAppWithRoster();
    signIn("del@tesselon.example", "Passw0rd!");
    DeleteAccountPopup::Create();
    ASSERT_TRUE(app->runUntil([] { return DeleteAccountPopup::instanceObject.get() != nullptr; }, 5));
    app->step();
    ASSERT_TRUE(app->click("DeleteAccountPopup/Panel/NoButton"));
    // Several frames rather than one, so that a deletion started by mistake would have time to
    // show.
    app->step(10);
    EXPECT_FALSE(DeleteAccountPopup::instanceObject);
    EXPECT_TRUE(auth().isAuthenticated()) << "no only closes";

    DeleteAccountPopup::Create();
    ASSERT_TRUE(app->runUntil([] { return DeleteAccountPopup::instanceObject.get() != nullptr; }, 5));
    app->step();
    ASSERT_TRUE(app->click("DeleteAccountPopup/Panel/YesButton"));
    const auto [title, message] = popupText(10);
    EXPECT_EQ(message, "Account has been deleted.");
    // The message appears first and the scene change may come later, so the login scene is waited
    // for separately.
    EXPECT_TRUE(app->runUntilScene("Login", 10));
    EXPECT_FALSE(auth().isAuthenticated());
    // The stored token must be gone too, as other requests could still use it after the sign-out.
    EXPECT_TRUE(AuthenticationManager::IdToken().empty());
    EXPECT_FALSE(DeleteAccountPopup::instanceObject);
}

TEST_F(AccountPopups, EveryTextFieldTakesAnyText) {
    makeAccount("tromo-text-01", "tex@tesselon.example", "Passw0rd!");
    startApp();
    signIn("tex@tesselon.example", "Passw0rd!");
    ResetPasswordPopup::Create();
    UserNamePopup::Create();
    // Both popups are open together here, since each class keeps its own single instance.
    ASSERT_TRUE(app->runUntil([this] { return reset() && app->find<UserNamePopup>(); }, 5));
    app->step();
    reset()->setCurrentStep(Step::CONFIRM);
    // In turn: emoji joined into one figure, right-to-left text with direction controls, over ten
    // thousand characters, control characters, bytes that aren't valid UTF-8, and markup with
    // format placeholders. In the control sample the final e is a separate string because the \x7f
    // escape would otherwise take it as another hex digit.
    const std::string samples[] = {
        "\U0001F600\U0001F3C0\U0001F468\u200D\U0001F469\u200D\U0001F467",
        "\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627 \u202Eabc\u202C",
        std::string(10000, 'x') + "\u00e9",
        std::string("a\tb\nc\rd\x01\x7f") + "e",
        "\xff\xfe\xc3",
        "<b>bold</b> {0} %s %n \\",
    };
    const std::vector<std::string> fields = {std::string(kReset) + "ConfirmPanel/CodeInput",
                                             std::string(kReset) + "ConfirmPanel/PasswordInput",
                                             "UserNamePopup/Panel/UsernameInput"};
    for (const std::string& path : fields) {
        for (const std::string& sample : samples) {
            field(path).setText({});
            ASSERT_TRUE(app->type(path, sample)) << path;
            app->step();
            // Only that something remains and that it is one line is checked, not equality,
            // because a field may drop characters: the newline in the control sample must not
            // survive.
            EXPECT_FALSE(field(path).text().empty()) << path;
            EXPECT_EQ(field(path).text().find('\n'), std::string::npos) << "one line";
        }
    }
    // The address field belongs to the first step. None of the samples is a bare address, so the
    // button must stay disabled for each.
    reset()->setCurrentStep(Step::EMAIL);
    const std::string email = std::string(kReset) + "EmailPanel/EmailInput";
    for (const std::string& sample : samples) {
        retype(email, sample);
        app->step();
        EXPECT_FALSE(interactable(std::string(kReset) + "ConfirmButton"));
    }
}

} // namespace
} // namespace tromo::testing
