/*
 * Plays the account screens of a running app as a user would, clicking and typing at object paths,
 * then checks what is on screen, the active scene and the order of authentication statuses. The
 * fixture gathers the statuses in one shared list, so a test clears it before the action it wants
 * to check. Waits run the app until a condition holds, and a user name reply is queued before a
 * form sends its sign-up. Handlers are called directly where a disabled button would bar the way.
 * The offline case builds its own app.
 */
#include "account/AuthenticationManager.h"
#include "account/ExistingAccountPopup.h"
#include "account/FormFields.h"
#include "account/LoginForm.h"
#include "account/LoginManager.h"
#include "account/PasswordAdvisor.h"
#include "account/RegisterForm.h"
#include "account/SignupForm.h"
#include "app/MessagePopup.h"
#include "app/SceneMgr.h"
#include "data/Endpoints.h"
#include "data/PlayerPrefConstants.h"
#include "platform/net/ScriptedHttpClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "tests/account/AccountFixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace tromo;
using namespace tromo::platform;
using tromo::testing::AccountFixture;
using S = AUTHENTICATION_STATUS;
using Step = EXISTING_ACCOUNT_STEP;
using namespace std::string_literals;

namespace {

constexpr const char* kPreLoginButton = "Canvas/PreLoginPane/PreLoginButton";
constexpr const char* kLoginEmail = "Canvas/LoginForm/EmailInput";
constexpr const char* kLoginPassword = "Canvas/LoginForm/PasswordInput";
constexpr const char* kLoginButton = "Canvas/LoginForm/LoginButton";
constexpr const char* kSignupEmail = "Canvas/SignupForm/EmailInput";
constexpr const char* kSignupPassword = "Canvas/SignupForm/PasswordInput";
constexpr const char* kSignupRepeat = "Canvas/SignupForm/RePasswordInput";
constexpr const char* kSignupButton = "Canvas/SignupForm/SignupButton";
// Ends in a slash so that a pane name can be appended as it is: with "WelcomePane" it gives
// ExistingAccountPopup/Panel/WelcomePane.
constexpr const char* kPopupPane = "ExistingAccountPopup/Panel/";
// Typed, so it must never come out anywhere: a log line, a stored file.
constexpr const char* kPassword = "Fast-Break9\u00FC";

// Reads raw bytes, with no newline translation, so a search for the password sees what is on disk.
// A file that is empty or cannot be opened gives an empty string.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class LoginScreens : public AccountFixture {
protected:
    bool shown(const std::string& path) const { return app->object(path) != nullptr; }
    InputField* field(const std::string& path) const {
        GameObject* object = app->object(path);
        return object ? object->GetComponent<InputField>() : nullptr;
    }
    // Empties the field and types the text into it.
    void fill(const std::string& path, const std::string& text) {
        InputField* input = field(path);
        // ASSERT returns from this helper alone, so the calling test carries on with its next line
        // even though the failure is recorded.
        ASSERT_NE(input, nullptr) << path;
        input->setText({});
        ASSERT_TRUE(app->type(path, text));
    }
    // False covers three cases: no object at the path, no Button on it, or a button that is not
    // interactable.
    bool pressable(const std::string& path) const {
        GameObject* object = app->object(path);
        Button* button = object ? object->GetComponent<Button>() : nullptr;
        return button && button->interactable;
    }
    // Compares with the exact colour that FormFields uses for a missing entry. A path with no
    // object gives false; an object found there must carry a Text.
    bool isRed(const std::string& placeholderPath) const {
        GameObject* object = app->object(placeholderPath);
        return object && object->GetComponent<Text>()->color == FormFields::kMissingColor;
    }
    LoginManager& manager() const { return *app->find<LoginManager>(); }
    // Queues one reply for one request, so each sign-up needs its own call. The body is passed as
    // JSON, which is why callers put quotes inside the string.
    void scriptNewUserName(std::string body) {
        app->http()->replyOnce("GET", ENDPOINTS::url(ENDPOINTS::NEW_USER_NAME),
                               ScriptedHttpClient::ok(std::move(body)));
    }
    void closeMessage() {
        ASSERT_TRUE(app->click("MessagePopup/Panel/CloseButton"));
        app->step();
    }
    // Opens a popup and waits for it, giving null if it does not appear within the limit. The
    // counters are raised by that popup's own callbacks, so popups opened with the same two
    // counters add up in them.
    ExistingAccountPopup* openExistingAccountPopup(int& closed, int& destroyed) {
        const Ref<GameObject> before = ExistingAccountPopup::instanceObject;
        ExistingAccountPopup::Create([&](ExistingAccountPopup& popup) {
            popup.onCloseCallback = [&closed] { ++closed; };
            popup.onDestroyedCallback = [&destroyed] { ++destroyed; };
        });
        if (!app->runUntil(
                [&] {
                    // With an older popup still open the reference is set from the start, so the
                    // wait is for a different object and not merely for a non-null one.
                    GameObject* now = ExistingAccountPopup::instanceObject.get();
                    return now && now != before.get();
                },
                5))
            return nullptr;
        app->step();
        return ExistingAccountPopup::instanceObject->GetComponent<ExistingAccountPopup>();
    }
};

TEST_F(LoginScreens, SignUpConfirmAndSignInLeadHomeAndSignOutLeadsBack) {
    startApp({}, Launch::First);
    ASSERT_EQ(app->activeSceneName(), "Login");
    EXPECT_TRUE(app->logged("loadScene Intro")) << "a fresh install sees the intro first";
    EXPECT_TRUE(shown("Canvas/PreLoginPane"));
    EXPECT_FALSE(shown("Canvas/PreLoginPane/OfflineNotice")) << "online";
    EXPECT_FALSE(shown("Canvas/LoginForm"));
    EXPECT_FALSE(shown("Canvas/BackButton"));

    ASSERT_TRUE(app->click(kPreLoginButton));
    EXPECT_TRUE(shown("Canvas/LoginForm"));
    EXPECT_FALSE(shown("Canvas/PreLoginPane"));
    ASSERT_TRUE(app->click("Canvas/LoginForm/SignUpButton"));
    EXPECT_TRUE(shown("Canvas/SignupForm"));
    EXPECT_TRUE(shown("Canvas/BackButton")) << "only the sign-up pane goes back";
    ASSERT_TRUE(app->click("Canvas/BackButton"));
    EXPECT_EQ(manager().currentState(), LoginManager::LOGIN_STATE::LOGIN);
    ASSERT_TRUE(app->click("Canvas/LoginForm/SignUpButton"));

    const std::string email = "hana@tesselon.example";
    EXPECT_FALSE(pressable(kSignupButton));
    fill(kSignupEmail, email);
    fill(kSignupPassword, kPassword);
    // Each filled field gets its mark on its own, but the button needs all three: after two fields
    // it is still disabled, and the matching repeat enables it.
    EXPECT_TRUE(shown("Canvas/SignupForm/EmailInput/Mark"));
    EXPECT_TRUE(shown("Canvas/SignupForm/PasswordInput/Mark"));
    EXPECT_FALSE(shown("Canvas/SignupForm/RePasswordInput/Mark"));
    EXPECT_FALSE(pressable(kSignupButton));
    fill(kSignupRepeat, kPassword);
    EXPECT_TRUE(shown("Canvas/SignupForm/RePasswordInput/Mark"));
    ASSERT_TRUE(pressable(kSignupButton));

    // Queued before the click, because the sign-up asks the service for a user name as part of its
    // run.
    scriptNewUserName("\"tromo-hoop-1200\"");
    ASSERT_TRUE(app->click(kSignupButton));
    ASSERT_TRUE(app->runUntil([&] { return shown("Canvas/VerificationPane"); }, 10));
    EXPECT_EQ(app->textAt("Canvas/VerificationPane/Message"),
              "We sent a link to hana@tesselon.example to confirm your email.\nClick the link to confirm.");
    EXPECT_FALSE(shown("Canvas/SignupForm"));
    EXPECT_FALSE(shown("Canvas/BackButton"));

    // Drops the sign-up's statuses, so that the single one awaited below comes from the
    // confirmation.
    statuses.clear();
    const std::string code = codeFor(email, "confirm-sign-up");
    ASSERT_FALSE(code.empty());
    auth().ConfirmSignUp(code);
    ASSERT_TRUE(runUntilStatuses(1));
    EXPECT_EQ(statuses, std::vector<S>{S::SIGN_UP_SUCCESSFUL});
    ASSERT_TRUE(app->click("Canvas/VerificationPane/OkButton"));
    EXPECT_TRUE(shown("Canvas/LoginForm")) << "the login form, not the home scene";
    EXPECT_EQ(app->activeSceneName(), "Login");

    EXPECT_FALSE(pressable(kLoginButton));
    fill(kLoginEmail, email);
    EXPECT_FALSE(pressable(kLoginButton));
    fill(kLoginPassword, kPassword);
    ASSERT_TRUE(pressable(kLoginButton));
    ASSERT_TRUE(app->click(kLoginButton));
    ASSERT_TRUE(app->runUntilScene("Home", 15));
    EXPECT_TRUE(auth().isAuthenticated());
    EXPECT_EQ(AuthenticationManager::Email(), email);

    // Nothing is clicked after this: the sign-out by itself brings back the login scene, and the
    // extra frame lets its first pane appear.
    auth().SignOut();
    ASSERT_TRUE(app->runUntilScene("Login", 10));
    app->step();
    EXPECT_TRUE(shown("Canvas/PreLoginPane"));
    EXPECT_FALSE(auth().isAuthenticated());

    // Checked at the end so that the log and the stored files cover sign-up, sign-in and sign-out
    // together.
    for (const std::string& line : app->logLines())
        EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
    // Counts the files read, because an empty directory would let the loop pass without having
    // checked anything.
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(app->dataDir())) {
        if (!entry.is_regular_file())
            continue;
        ++files;
        EXPECT_EQ(readFile(entry.path()).find(kPassword), std::string::npos) << entry.path();
    }
    EXPECT_GT(files, 0) << "the preferences at least were written";
}

TEST_F(LoginScreens, AWrongPasswordAndAnUnconfirmedAccountShowTheirTexts) {
    makeAccount("tromo-hoop-1300", "ida@tesselon.example", kPassword);
    int status = 0;
    // Signs up at the pool directly and leaves the account unconfirmed, whereas makeAccount above
    // gives one that is ready to sign in.
    poolRequest(
        "SignUp",
        {{"ClientId", "tromo-dev-client"},
         {"Username", "tromo-hoop-1301"},
         {"Password", kPassword},
         {"UserAttributes", nlohmann::json::array({{{"Name", "email"}, {"Value", "jo@tesselon.example"}}})}},
        &status);
    ASSERT_EQ(status, 200);
    startApp();
    ASSERT_TRUE(app->click(kPreLoginButton));

    struct Case {
        const char* email;
        const char* password;
        const char* message;
    };
    for (const Case& c :
         {Case{"ida@tesselon.example", "Wrong-Pass1", "Incorrect username or password.\nPlease try again."},
          Case{"jo@tesselon.example", kPassword, "User is not confirmed.\nPlease try again."}}) {
        fill(kLoginEmail, c.email);
        fill(kLoginPassword, c.password);
        statuses.clear();
        ASSERT_TRUE(app->click(kLoginButton));
        const auto [title, message] = popupText(10);
        EXPECT_EQ(title, "SORRY") << c.email;
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(statuses.back(), S::LOG_IN_FAILED);
        EXPECT_EQ(app->activeSceneName(), "Login");
        EXPECT_EQ(manager().currentState(), LoginManager::LOGIN_STATE::LOGIN) << "the form stays";
        closeMessage();
    }
}

TEST_F(LoginScreens, EmptyAndUnmatchedFieldsAreMarkedAndNothingIsSent) {
    startApp();
    ASSERT_TRUE(app->click(kPreLoginButton));
    statuses.clear();

    // Called directly because the button is not interactable while a field is empty, so a click
    // could not reach this check.
    manager().OnLoginPressed();
    EXPECT_TRUE(isRed("Canvas/LoginForm/EmailInput/Placeholder"));
    EXPECT_FALSE(isRed("Canvas/LoginForm/PasswordInput/Placeholder")) << "the e-mail is checked first";
    fill(kLoginEmail, "kai@tesselon.example");
    manager().OnLoginPressed();
    EXPECT_TRUE(isRed("Canvas/LoginForm/PasswordInput/Placeholder"));

    int resets = 0;
    // The hook is static and the lambda refers to a local, so it must be cleared before the test
    // ends. That is why the click is an EXPECT and not an ASSERT: a failed click still goes on to
    // the line that clears it.
    LoginForm::openResetPassword = [&] { ++resets; };
    EXPECT_TRUE(app->click("Canvas/LoginForm/ForgotPasswordButton"));
    LoginForm::openResetPassword = nullptr;
    EXPECT_EQ(resets, 1);

    manager().LoginToSignUpClicked();
    SignupForm& signup = *app->find<SignupForm>();
    signup.SignUp();
    // Unlike the login form, which marks the first empty field and stops, sign-up marks all three
    // in one go.
    for (const char* placeholder :
         {"Canvas/SignupForm/EmailInput/Placeholder", "Canvas/SignupForm/PasswordInput/Placeholder",
          "Canvas/SignupForm/RePasswordInput/Placeholder"})
        EXPECT_TRUE(isRed(placeholder)) << placeholder;

    // Letter case alone makes the two differ.
    fill(kSignupEmail, "kai@tesselon.example");
    fill(kSignupPassword, "Court-Vision7");
    fill(kSignupRepeat, "court-vision7");
    EXPECT_FALSE(signup.IsPasswordMatched());
    EXPECT_FALSE(pressable(kSignupButton));
    // The refused repeat is emptied, which also takes away its mark, and the reason is put in its
    // placeholder, red like that of an empty field.
    signup.SignUp();
    EXPECT_EQ(field(kSignupRepeat)->text(), "");
    EXPECT_EQ(app->textAt("Canvas/SignupForm/RePasswordInput/Placeholder"),
              "Password not match, please re-enter.");
    EXPECT_TRUE(isRed("Canvas/SignupForm/RePasswordInput/Placeholder"));
    EXPECT_FALSE(shown("Canvas/SignupForm/RePasswordInput/Mark"));

    // A few frames give a request or status started by mistake time to turn up. The list was
    // cleared before the first attempt, so the check covers the login and the sign-up tries alike.
    app->step(5);
    EXPECT_TRUE(statuses.empty()) << "no flow was started";
    EXPECT_EQ(app->http()->countRequests("newuser"), 0u);
}

TEST_F(LoginScreens, TheRegisterFormReportsToItsOwnerAndSendsWithoutACheck) {
    startApp();
    GameObject& holder = GameObject::Create("Register", nullptr, TransformKind::Rect);
    RegisterForm& form = holder.AddComponent<RegisterForm>();
    std::vector<Subscription> changes;
    // Creates an input and its mark under the holder and passes each change of the text on to the
    // form. The slots are taken by reference, so it is the form's own members that are filled in.
    auto makeField = [&](const char* name, Ref<InputField>& slot, Ref<GameObject>& mark) {
        GameObject& object = GameObject::Create(name, &holder, TransformKind::Rect);
        InputField& input = object.AddComponent<InputField>();
        slot = &input;
        mark = &GameObject::Create(std::string(name) + "Mark", &holder, TransformKind::Rect);
        changes.push_back(
            input.onValueChanged.subscribe([&form](const std::string&) { form.onInputValueChanged(); }));
        return &input;
    };
    InputField* email = makeField("Email", form.emailInputField, form.emailActiveObject);
    InputField* password = makeField("Password", form.passwordInputField, form.passwordActiveObject);
    InputField* repeated = makeField("Repeated", form.re_passwordInputField, form.re_passwordActiveObject);
    std::vector<bool> reports;
    form.onValueChanged = [&](bool acceptable) { reports.push_back(acceptable); };
    app->step();

    // setText raises one change per call, however long the text, so each of these four calls adds
    // exactly one report.
    email->setText("lea@tesselon.example");
    password->setText(kPassword);
    repeated->setText("fast-break9\u00FC");
    repeated->setText(kPassword);
    // The address alone, a password without its repeat, and a repeat that differs in letter case
    // are refused in turn; the exact repeat is accepted.
    EXPECT_EQ(reports, (std::vector<bool>{false, false, false, true}));
    EXPECT_TRUE(form.re_passwordActiveObject->activeSelf());
    repeated->setText({});
    EXPECT_EQ(reports.back(), false);
    EXPECT_FALSE(form.re_passwordActiveObject->activeSelf());

    // Its owner decides when it may send: it sends what is typed as it stands.
    scriptNewUserName("\"tromo-hoop-1400\"");
    statuses.clear();
    // The repeat is still empty from the step above and the last report was false, yet SignUp()
    // runs through to success.
    form.SignUp();
    ASSERT_TRUE(runUntilStatuses(2));
    EXPECT_EQ(statuses, (std::vector<S>{S::SIGN_UP, S::SIGN_UP_SUCCESSFUL}));
    EXPECT_EQ(auth().currentEmail, "lea@tesselon.example");
}

TEST_F(LoginScreens, TheExistingAccountPopupWalksItsSteps) {
    makeAccount("tromo-hoop-1500", "max@tesselon.example", kPassword);
    startApp();
    // It is opened from the settings, over the home scene rather than the login screen.
    SceneMgr::instance->Push("Home", LoadSceneMode::Single);
    ASSERT_TRUE(app->runUntilScene("Home", 10));

    int closed = 0, destroyed = 0;
    ExistingAccountPopup* first = openExistingAccountPopup(closed, destroyed);
    ASSERT_NE(first, nullptr);
    ExistingAccountPopup* popup = openExistingAccountPopup(closed, destroyed);
    ASSERT_NE(popup, nullptr);
    app->step();
    EXPECT_EQ(app->findAll<ExistingAccountPopup>().size(), 1u) << "a new one replaces the open one";
    // Both counts belong to the replaced popup: being replaced counts as closing early, and its
    // object is gone by now.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(destroyed, 1);
    // Turns empty when the popup is destroyed, which the raw pointer does not show. The waits
    // below test it before they read the step.
    const Ref<ExistingAccountPopup> live(popup);

    const std::string pane = kPopupPane;
    EXPECT_EQ(popup->currentStep(), Step::WELCOME);
    EXPECT_TRUE(shown(pane + "WelcomePane"));
    EXPECT_FLOAT_EQ(popup->stepSlider->value(), 0);
    ASSERT_TRUE(app->click(pane + "WelcomePane/NextButton"));
    EXPECT_TRUE(shown(pane + "LoginPane"));
    EXPECT_FALSE(shown(pane + "WelcomePane"));
    ASSERT_TRUE(app->click(pane + "LoginPane/BackButton"));
    EXPECT_EQ(popup->currentStep(), Step::WELCOME);
    ASSERT_TRUE(app->click(pane + "WelcomePane/NextButton"));

    statuses.clear();
    EXPECT_FALSE(pressable(pane + "LoginPane/LoginButton"));
    // Called directly, since the disabled button cannot be clicked. As in the login form, the
    // first empty field alone is marked.
    popup->confirm();
    EXPECT_TRUE(isRed(pane + "LoginPane/EmailInput/Placeholder"));
    EXPECT_FALSE(isRed(pane + "LoginPane/PasswordInput/Placeholder"));
    int resets = 0;
    LoginForm::openResetPassword = [&] { ++resets; };
    EXPECT_TRUE(app->click(pane + "LoginPane/ForgotPasswordButton"));
    LoginForm::openResetPassword = nullptr;
    EXPECT_EQ(resets, 1);

    fill(pane + "LoginPane/EmailInput", "max@tesselon.example");
    EXPECT_TRUE(shown(pane + "LoginPane/EmailInput/Mark"));
    EXPECT_FALSE(pressable(pane + "LoginPane/LoginButton"));
    fill(pane + "LoginPane/PasswordInput", "Wrong-Pass1");
    EXPECT_TRUE(shown(pane + "LoginPane/PasswordInput/Mark"));
    ASSERT_TRUE(app->click(pane + "LoginPane/LoginButton"));
    EXPECT_EQ(popupText(10).second, "Incorrect username or password.\nPlease try again.");
    closeMessage();
    EXPECT_EQ(popup->currentStep(), Step::LOGIN) << "a failed sign-in stays on the login step";
    fill(pane + "LoginPane/PasswordInput", kPassword);
    ASSERT_TRUE(app->click(pane + "LoginPane/LoginButton"));
    ASSERT_TRUE(app->runUntil([&] { return live && live->currentStep() == Step::CONFIRM; }, 10));
    app->step();
    EXPECT_TRUE(shown(pane + "ConfirmPane"));
    EXPECT_FLOAT_EQ(popup->stepSlider->value(), 1);
    EXPECT_EQ(app->textAt(pane + "ConfirmPane/VerifyEmailDesc"), "Signed in as max@tesselon.example");

    // A sign-out that fails still ends signed out, and the popup goes back to the login step.
    *poolUnreachable = true;
    // Cleared so that the sign-out's own two statuses stand alone: SIGN_OUT when it starts and
    // NONE when it ends, with no separate status for the failure.
    statuses.clear();
    ASSERT_TRUE(app->click(pane + "ConfirmPane/SignOutButton"));
    ASSERT_TRUE(app->runUntil([&] { return live && live->currentStep() == Step::LOGIN; }, 10));
    EXPECT_EQ(statuses, (std::vector<S>{S::SIGN_OUT, S::NONE}));
    EXPECT_EQ(popupText().first, "SORRY");
    closeMessage();
    EXPECT_EQ(app->activeSceneName(), "Home");

    *poolUnreachable = false;
    // Nothing is typed again: the fields still hold the address and password of the first sign-in.
    ASSERT_TRUE(app->click(pane + "LoginPane/LoginButton"));
    ASSERT_TRUE(app->runUntil([&] { return live && live->currentStep() == Step::CONFIRM; }, 10));
    app->step();
    // Done finishes the popup without running the close callback: destroyed rises from 1 to 2
    // while closed stays at 1.
    ASSERT_TRUE(app->click(pane + "ConfirmPane/DoneButton"));
    app->step();
    EXPECT_FALSE(live) << "a step past the confirmation closes it";
    EXPECT_FALSE(ExistingAccountPopup::instanceObject);
    EXPECT_EQ(closed, 1) << "finished, not closed early";
    EXPECT_EQ(destroyed, 2);

    ExistingAccountPopup* last = openExistingAccountPopup(closed, destroyed);
    ASSERT_NE(last, nullptr);
    // Set by hand with no sign-out just before it, to tell a plain NONE from one that ends a
    // sign-out.
    auth().setAuthStatus(S::NONE);
    EXPECT_EQ(last->currentStep(), Step::WELCOME) << "only a NONE that ends a sign-out moves it";
    // Cancel is an early close, unlike Done, so both callbacks run: closed goes from 1 to 2 and
    // destroyed from 2 to 3.
    ASSERT_TRUE(app->click(pane + "WelcomePane/CancelButton"));
    app->step();
    EXPECT_FALSE(ExistingAccountPopup::instanceObject);
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(destroyed, 3);
}

TEST_F(LoginScreens, EveryTextFieldTakesAnyUnicode) {
    startApp();
    std::string longText;
    // Each round adds 1 + 2 + 2 + 4 = 9 bytes of UTF-8, so the text is 22,500 bytes long and a
    // length limit counted in bytes would show up as well.
    for (int i = 0; i < 2500; ++i)
        longText += "a\u00E9\u05E9\U0001F3C0"; // 10,000 characters of four scripts
    struct Case {
        std::string typed;
        std::string kept;
    };
    // In the case with controls, the literal is split after \x01 and \x7F because a hex escape
    // would otherwise swallow the d or e that follows as one more digit. The s suffix makes it a
    // std::string of full length; as a plain C string it would end at the \0 and lose the q.
    const std::vector<Case> cases = {
        {"\U0001F3C0\U0001F525\U0001F44D\U0001F3FD\u200D", "\U0001F3C0\U0001F525\U0001F44D\U0001F3FD\u200D"},
        {"\u0645\u0631\u062D\u0628\u0627 \u05E9\u05DC\u05D5\u05DD \u202Eabc",
         "\u0645\u0631\u062D\u0628\u0627 \u05E9\u05DC\u05D5\u05DD \u202Eabc"},
        // One line: breaks, tabs and other controls are left out; format characters stay.
        {"a\tb\nc\x01"
         "d\x7F"
         "e\u200Fz\r\0q"s,
         "abcde\u200Fzq"},
        {"<b>bold</b>{0}%s", "<b>bold</b>{0}%s"},
        // Last, so that this is what is sent.
        {longText, longText},
    };
    ASSERT_TRUE(app->click(kPreLoginButton));
    const std::vector<const char*> loginFields = {kLoginEmail, kLoginPassword};
    for (const Case& c : cases) {
        for (const char* path : loginFields) {
            fill(path, c.typed);
            EXPECT_EQ(field(path)->text(), c.kept) << path;
        }
        EXPECT_NE(PasswordAdvisor::CheckStrength(c.typed), PasswordScore::Blank);
    }
    // What the service makes of it comes back as its message; the form stays.
    ASSERT_TRUE(app->click(kLoginButton));
    const auto [title, message] = popupText(10);
    EXPECT_EQ(title, "SORRY");
    EXPECT_FALSE(message.empty());
    closeMessage();

    manager().LoginToSignUpClicked();
    for (const Case& c : cases) {
        for (const char* path : {kSignupEmail, kSignupPassword, kSignupRepeat}) {
            fill(path, c.typed);
            EXPECT_EQ(field(path)->text(), c.kept) << path;
        }
    }
    // All three fields end on longText, so the repeat matches. That text holds no @, which shows
    // that the button asks for filled fields and not for a well-formed address.
    ASSERT_TRUE(pressable(kSignupButton));
    scriptNewUserName("\"tromo-hoop-1600\"");
    ASSERT_TRUE(app->click(kSignupButton));
    EXPECT_EQ(popupText(10).first, "SORRY");
    closeMessage();
    EXPECT_EQ(manager().currentState(), LoginManager::LOGIN_STATE::SIGN_UP);

    int closed = 0, destroyed = 0;
    ASSERT_NE(openExistingAccountPopup(closed, destroyed), nullptr);
    ASSERT_TRUE(app->click(std::string(kPopupPane) + "WelcomePane/NextButton"));
    for (const Case& c : cases) {
        for (const char* name : {"LoginPane/EmailInput", "LoginPane/PasswordInput"}) {
            const std::string path = std::string(kPopupPane) + name;
            fill(path, c.typed);
            EXPECT_EQ(field(path)->text(), c.kept) << path;
        }
    }
    EXPECT_TRUE(pressable(std::string(kPopupPane) + "LoginPane/LoginButton"));
}

} // namespace

namespace {

TEST(LoginScreensOffline, TheWelcomePaneSaysSoAndOffersOnlyTheArView) {
    tromo::testing::TestApp::Options options;
    options.offline = true;
    // Launch is held back so that the preference written below is in place when the app starts.
    options.launch = false;
    tromo::testing::TestApp app(options);
    app.preferences().setInt(PlayerPrefConstants::IS_FRESH_INSTALL, 1);
    app.host().launch();
    ASSERT_TRUE(app.runUntilScene("Login", 30));
    app.step();
    EXPECT_TRUE(app.object("Canvas/PreLoginPane/OfflineNotice"));
    EXPECT_FALSE(app.object(kPreLoginButton));

    std::vector<std::optional<Tile>> opened;
    // Subscribed before the click so that the push is not missed, and kept in a variable so that
    // the subscription lasts until the check.
    Subscription watching = SceneMgr::instance->OnPushARViewer.subscribe(
        [&](const std::optional<Tile>& tile) { opened.push_back(tile); });
    ASSERT_TRUE(app.click("Canvas/PreLoginPane/TryARButton"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_FALSE(opened.front().has_value()) << "no particular tile";
    EXPECT_TRUE(app.logged("loadScene ARView"));
}

} // namespace
