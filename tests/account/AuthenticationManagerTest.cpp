/*
 * Runs the account flows of a test app against a user pool: sign-up, sign-in, refresh at start-up,
 * password reset, renaming, renewal and sign-out. A typical test makes an account in the pool,
 * starts the app, empties `statuses`, makes one call on `auth()` and steps the app until enough
 * statuses have arrived, then compares the status sequence, the stored values and the popup. Tests
 * about stored sessions start the app again on the same data folder after stopping it. The
 * pointers `poolRequests`, `poolUnreachable` and `secondsAhead` are shared with the fixture: the
 * first is read to see whether the pool was asked, the other two are written to cut the pool off
 * and to move the clock.
 */
#include "account/AuthenticationManager.h"

#include "app/BuildSettings.h"
#include "app/MessagePopup.h"
#include "app/WaitingPopup.h"
#include "data/Endpoints.h"
#include "data/PlayerPrefConstants.h"
#include "platform/net/ScriptedHttpClient.h"
#include "platform/store/Preferences.h"
#include "platform/store/SecureStore.h"
#include "roster_api/RosterManager.h"
#include "tests/account/AccountFixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace tromo;
using namespace tromo::platform;
using nlohmann::json;
using tromo::testing::AccountFixture;
using S = AUTHENTICATION_STATUS;

namespace {

// Meets the password rules the sign-up popup lists: 13 characters, with upper and lower case
// letters, a digit and a hyphen. Tests that need a refusal pass a different literal.
constexpr const char* kPassword = "Court-Vision7";

// Reads the whole file in binary mode, so database and journal bytes are searched unchanged. A
// file that cannot be opened gives an empty string.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Scripts one reply to the user-name request. The body is sent as given, so callers include the
// JSON quotes themselves. Sign-up needs this reply whenever no user name is stored; the connection
// test leaves it out on purpose.
void scriptNewUserName(tromo::testing::TestApp& app, std::string body) {
    app.http()->replyOnce("GET", ENDPOINTS::url(ENDPOINTS::NEW_USER_NAME),
                          ScriptedHttpClient::ok(std::move(body)));
}

using Account = AccountFixture;

} // namespace

// Signs up twice in one run, first with no stored name and then with one put into the preferences
// by hand. The request count staying at 1 shows that the second sign-up skipped the fetch.
TEST_F(Account, SignUpFetchesAUserNameOnceAndThenReusesTheStoredOne) {
    startApp();
    scriptNewUserName(*app, "\"tromo-hoop-0100\"");
    // Start-up raises statuses of its own (REFRESHING_TOKEN, then NONE when nothing is stored), so
    // they are dropped before the call under test.
    statuses.clear();
    auth().Signup("ana@tesselon.example", kPassword);
    // Checked before the app is stepped: the address has to be set by the time Signup returns, not
    // when the pool answers.
    EXPECT_EQ(auth().currentEmail, "ana@tesselon.example");
    ASSERT_TRUE(runUntilStatuses(2));
    EXPECT_EQ(statuses, (std::vector<S>{S::SIGN_UP, S::SIGN_UP_SUCCESSFUL}));
    EXPECT_EQ(AuthenticationManager::UserName(), "tromo-hoop-0100") << "the reply without its quotes";
    EXPECT_EQ(app->http()->countRequests("newuser"), 1u);
    EXPECT_FALSE(codeFor("ana@tesselon.example", "confirm-sign-up").empty())
        << "the account exists, unconfirmed";
    EXPECT_TRUE(AuthenticationManager::IdToken().empty()) << "no session before the e-mail is confirmed";

    // A stored name is sent as it is; nothing is fetched.
    app->preferences().setString(PlayerPrefConstants::USER_NAME, "tromo-keep-0200");
    statuses.clear();
    auth().Signup("bo@tesselon.example", kPassword);
    ASSERT_TRUE(runUntilStatuses(2));
    EXPECT_EQ(statuses.back(), S::SIGN_UP_SUCCESSFUL);
    EXPECT_EQ(app->http()->countRequests("newuser"), 1u);
    // Confirms directly at the pool with the mailed code and the stored name as user name. If the
    // app had signed up under another name, this pair would not match an account.
    int status = 0;
    poolRequest("ConfirmSignUp",
                {{"ClientId", "tromo-dev-client"},
                 {"Username", "tromo-keep-0200"},
                 {"ConfirmationCode", codeFor("bo@tesselon.example", "confirm-sign-up")}},
                &status);
    EXPECT_EQ(status, 200) << "the account was made under the stored name";
    EXPECT_FALSE(MessagePopup::instanceObject);
}

// Covers two ways for a sign-up to end in NONE: the pool refuses the password, or no user name can
// be fetched. Between them, a successful attempt shows that the deleted name is replaced by a
// newly fetched one.
TEST_F(Account, AFailedSignUpDeletesTheNameAndListsThePasswordRules) {
    startApp();
    app->preferences().setString(PlayerPrefConstants::USER_NAME, "tromo-weak-0300");
    statuses.clear();
    // "weakpass" has exactly 8 lower case letters, so it passes the length rule and fails on the
    // missing digit, which is what the first line of the popup reports.
    auth().Signup("cy@tesselon.example", "weakpass");
    ASSERT_TRUE(runUntilStatuses(2));
    EXPECT_EQ(statuses, (std::vector<S>{S::SIGN_UP, S::NONE}));
    // The move to NONE clears the stored account values, the name included, so the next attempt
    // has to fetch one.
    EXPECT_FALSE(app->preferences().hasKey(PlayerPrefConstants::USER_NAME));
    const auto [title, message] = popupText();
    EXPECT_EQ(title, "SORRY");
    // The first line is the pool's own message; the app adds the full list of rules after it,
    // whichever rule was broken.
    EXPECT_EQ(message, "Password did not conform with policy: Password must have numeric characters\n"
                       "Password minimum length: 8 characters.\nContains at least 1 number.\n"
                       "Contains at least 1 special character.\nContains at least 1 uppercase letter.\n"
                       "Contains at least 1 lowercase letter.");

    // The next attempt fetches a new name; a JSON string reply loses its quotes.
    scriptNewUserName(*app, "\"tromo-next-0301\"\n");
    statuses.clear();
    auth().Signup("cy@tesselon.example", kPassword);
    ASSERT_TRUE(runUntilStatuses(2));
    EXPECT_EQ(statuses.back(), S::SIGN_UP_SUCCESSFUL);
    // The scripted body had a newline after the closing quote, so this exact match shows that both
    // the quotes and the trailing newline are stripped.
    EXPECT_EQ(AuthenticationManager::UserName(), "tromo-next-0301");

    // A user-name service that cannot be reached fails the sign-up with the connection text.
    app->preferences().deleteKey(PlayerPrefConstants::USER_NAME);
    statuses.clear();
    auth().Signup("dee@tesselon.example", kPassword);
    // Waits for one status only. SIGN_UP is raised once a name is in hand, so a failed fetch goes
    // straight to NONE.
    ASSERT_TRUE(runUntilStatuses(1));
    EXPECT_EQ(statuses, (std::vector<S>{S::NONE}));
    EXPECT_EQ(popupText().second,
              "Could not connect to server.\nPlease check your connection and try again.");
}

// Logs in by e-mail address and checks what the session leaves behind: tokens, account values and
// the `user` object, all under the pool's user name.
TEST_F(Account, SignInBySrpKeepsTheSessionAndTheAccountValues) {
    makeAccount("tromo-hoop-0400", "eli@tesselon.example", kPassword);
    startApp();
    statuses.clear();
    auth().Login("eli@tesselon.example", kPassword);
    // The indicator has to be caught before waiting for the statuses, because it closes once
    // AUTHENTICATED has been raised.
    ASSERT_TRUE(app->runUntil([] { return WaitingPopup::Instance.get() != nullptr; }, 2)) << "Logging in...";
    ASSERT_TRUE(runUntilStatuses(2));
    EXPECT_EQ(statuses, (std::vector<S>{S::LOG_IN, S::AUTHENTICATED}));
    EXPECT_TRUE(auth().isAuthenticated());
    // The indicator is not gone in the same frame as the status; two frames are allowed for it to
    // close.
    app->step(2);
    EXPECT_FALSE(WaitingPopup::Instance) << "the waiting indicator closes with the status";

    EXPECT_EQ(AuthenticationManager::UserName(), "tromo-hoop-0400") << "the pool's user name, not the e-mail";
    EXPECT_EQ(AuthenticationManager::CongnitoUserName(), "tromo-hoop-0400");
    EXPECT_EQ(AuthenticationManager::Email(), "eli@tesselon.example");
    EXPECT_TRUE(AuthenticationManager::TromoID().starts_with("HVL-"));
    EXPECT_EQ(AuthenticationManager::UserId().size(), 36u);
    EXPECT_FALSE(AuthenticationManager::RefreshToken().empty());
    EXPECT_FALSE(AuthenticationManager::AccessToken().empty());
    // The value sent to the API is the id token, not the access token.
    EXPECT_EQ(AuthenticationManager::API_Authorization(), AuthenticationManager::IdToken());
    const auto claims = pool.verifyIdToken(AuthenticationManager::API_Authorization());
    // ASSERT rather than EXPECT, because the optional is dereferenced on the next line.
    ASSERT_TRUE(claims) << "the stored id token is one the pool issued";
    EXPECT_EQ((*claims)["cognito:username"], "tromo-hoop-0400");
    ASSERT_TRUE(auth().user);
    EXPECT_EQ(auth().user->userName, "tromo-hoop-0400");
    EXPECT_FALSE(MessagePopup::instanceObject);
}

// Both failures end in LOG_IN_FAILED, so the popup text is what tells them apart.
TEST_F(Account, AWrongPasswordAndADisabledAccountShowTheirTexts) {
    makeAccount("tromo-hoop-0500", "fay@tesselon.example", kPassword);
    startApp();
    statuses.clear();
    // Differs from the account's password in the last digit alone, 8 for 7.
    auth().Login("fay@tesselon.example", "Court-Vision8");
    ASSERT_TRUE(runUntilStatuses(2));
    EXPECT_EQ(statuses, (std::vector<S>{S::LOG_IN, S::LOG_IN_FAILED}));
    auto [title, message] = popupText();
    EXPECT_EQ(title, "SORRY");
    EXPECT_EQ(message, "Incorrect username or password.\nPlease try again.");
    EXPECT_TRUE(AuthenticationManager::IdToken().empty());
    EXPECT_FALSE(auth().isAuthenticated());

    // From here the correct password is used, so the disabled account is the only thing left that
    // can refuse the login.
    ASSERT_TRUE(pool.disableUser("fay@tesselon.example"));
    statuses.clear();
    auth().Login("fay@tesselon.example", kPassword);
    ASSERT_TRUE(runUntilStatuses(2));
    EXPECT_EQ(statuses.back(), S::LOG_IN_FAILED);
    app->step(3);
    EXPECT_EQ(popupText().second, "That email is deleted.\nPlease try another email or contact " +
                                      BuildSettings::current().supportEmail);
}

// Uses one data folder for two runs: the first logs in, the second has to restore the session from
// storage. Tokens and log lines of both runs are collected, then searched for after the app has
// stopped.
TEST_F(Account, AStoredSessionIsRefreshedAtStartUpIntoHomeAndNoTokenReachesTheLogOrThePreferences) {
    makeAccount("tromo-hoop-0600", "gus@tesselon.example", kPassword);
    const std::filesystem::path dataDir = devstackDir / "app-data";
    std::vector<std::string> tokens;
    std::vector<std::string> log;
    startApp(dataDir);
    auth().Login("gus@tesselon.example", kPassword);
    ASSERT_TRUE(app->runUntil([&] { return auth().isAuthenticated(); }, 10));
    // The order matters: index 0 is the id token and index 2 the refresh token in the comparisons
    // after the restart.
    tokens = {AuthenticationManager::IdToken(), AuthenticationManager::AccessToken(),
              AuthenticationManager::RefreshToken()};
    // Copied before stopApp, since the second run starts with an app of its own.
    log = app->logLines();
    stopApp();

    // Cleared before startApp, not after it, because the refresh raises its statuses while the app
    // is starting.
    statuses.clear();
    startApp(dataDir);
    EXPECT_EQ(app->activeSceneName(), "Home");
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(statuses[0], S::REFRESHING_TOKEN);
    EXPECT_EQ(statuses[1], S::AUTHENTICATED);
    EXPECT_EQ(AuthenticationManager::RefreshToken(), tokens[2]) << "kept, as the refresh brought none new";
    EXPECT_NE(AuthenticationManager::IdToken(), tokens[0]);
    EXPECT_EQ(AuthenticationManager::Email(), "gus@tesselon.example");
    EXPECT_EQ(AuthenticationManager::UserName(), "tromo-hoop-0600")
        << "the refresh leaves the user name alone";
    tokens.push_back(AuthenticationManager::IdToken());
    tokens.push_back(AuthenticationManager::AccessToken());
    // Both iterators must point into the same container, so this line depends on logLines()
    // returning a reference rather than a copy.
    log.insert(log.end(), app->logLines().begin(), app->logLines().end());
    EXPECT_TRUE(app->logged("session refreshed"));
    stopApp();

    // Every token in the clear: in neither run's log, nor in any file of the data folder (the
    // preferences database and its journal included).
    for (const std::string& token : tokens) {
        // Keeps the subtraction on the next line from wrapping below zero. A token of 41
        // characters, the shortest let through, gives a tail that starts at index 9.
        ASSERT_GT(token.size(), 40u);
        // Searching for the last 32 characters instead of the whole token also catches one that
        // was written with its beginning cut off.
        const std::string tail = token.substr(token.size() - 32);
        for (const std::string& line : log)
            EXPECT_EQ(line.find(tail), std::string::npos) << line;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dataDir)) {
            if (!entry.is_regular_file())
                continue;
            EXPECT_EQ(readFile(entry.path()).find(tail), std::string::npos) << entry.path();
        }
    }
    // Shows that the search above had the preferences database to look through, rather than
    // passing on an empty folder.
    EXPECT_TRUE(std::filesystem::exists(dataDir / "prefs.db"));

    // The data folder is its owner's alone, and so is every file in it.
    namespace fs = std::filesystem;
    // The mask also covers the set-id and sticky bits, so equality means exactly 0700 for the
    // folder, and exactly 0600 for the files below.
    EXPECT_EQ(fs::status(dataDir).permissions() & fs::perms::mask, fs::perms::owner_all);
    for (const auto& entry : fs::directory_iterator(dataDir)) {
        if (!entry.is_regular_file())
            continue;
        EXPECT_EQ(entry.status().permissions() & fs::perms::mask,
                  fs::perms::owner_read | fs::perms::owner_write)
            << entry.path();
    }
}

// Goes through three runs on one folder: the first plants leftovers, the second has its refresh
// refused and wipes them, and the third starts with nothing stored.
TEST_F(Account, ARefusedRefreshClearsEveryStoredValueWithoutAPopup) {
    const std::filesystem::path dataDir = devstackDir / "app-data";
    {
        // What an earlier run left behind, with a refresh token the pool never issued.
        startApp(dataDir);
        app->host().secureStore().set(PlayerPrefConstants::USER_REFRESH_TOKEN, "forged-refresh-token");
        app->host().secureStore().set(PlayerPrefConstants::USER_ID_TOKEN, "old-id");
        for (auto key :
             {PlayerPrefConstants::USER_NAME, PlayerPrefConstants::USER_EMAIL, PlayerPrefConstants::USER_ID,
              PlayerPrefConstants::TROMO_ID, PlayerPrefConstants::ROSTER_MANAGER_GET_ROSTER})
            app->preferences().setString(key, "left over");
        stopApp();
    }
    statuses.clear();
    const int before = *poolRequests;
    startApp(dataDir);
    EXPECT_EQ(app->activeSceneName(), "Login");
    EXPECT_EQ(statuses, (std::vector<S>{S::REFRESHING_TOKEN, S::NONE}));
    // The refusal came from the pool; the app did not discard the token by itself.
    EXPECT_GT(*poolRequests, before);
    EXPECT_TRUE(app->logged("session refresh failed: NotAuthorizedException: Invalid Refresh Token"));
    // The access token was not planted. It is checked along with the others because an entry that
    // is not there reads as an empty string.
    for (auto key : {PlayerPrefConstants::USER_REFRESH_TOKEN, PlayerPrefConstants::USER_ID_TOKEN,
                     PlayerPrefConstants::USER_ACCESS_TOKEN})
        EXPECT_EQ(app->host().secureStore().get(key), "") << key;
    for (auto key :
         {PlayerPrefConstants::USER_NAME, PlayerPrefConstants::USER_EMAIL, PlayerPrefConstants::USER_ID,
          PlayerPrefConstants::TROMO_ID, PlayerPrefConstants::ROSTER_MANAGER_GET_ROSTER})
        EXPECT_FALSE(app->preferences().hasKey(key)) << key;
    // Ten more frames give a late popup time to appear before its absence is checked.
    app->step(10);
    EXPECT_FALSE(MessagePopup::instanceObject);
    stopApp();

    // With nothing stored, the pool is not asked at all.
    statuses.clear();
    const int quiet = *poolRequests;
    startApp(dataDir);
    // The statuses are the same as after a refusal, so the unchanged request count is what tells
    // the two starts apart.
    EXPECT_EQ(statuses, (std::vector<S>{S::REFRESHING_TOKEN, S::NONE}));
    EXPECT_EQ(*poolRequests, quiet);
}

// Goes from the mailed code through one refused and one accepted confirmation to a login with the
// new password, then asks for a reset for an unknown address while that session is still open.
TEST_F(Account, AForgottenPasswordIsReplacedWithTheMailedCode) {
    makeAccount("tromo-hoop-0700", "hal@tesselon.example", kPassword);
    startApp();
    statuses.clear();
    auth().RequestForgotPassword("hal@tesselon.example");
    EXPECT_EQ(auth().currentEmail, "hal@tesselon.example");
    ASSERT_TRUE(runUntilStatuses(2));
    EXPECT_EQ(statuses, (std::vector<S>{S::FORGOT_PASSWORD, S::FORGOT_PASSWORD_CONFIRM}));
    const std::string code = codeFor("hal@tesselon.example", "reset-password");
    ASSERT_EQ(code.size(), 6u);

    statuses.clear();
    // Picks a code that is certain to be wrong: "123456", unless that is the mailed one, in which
    // case "654321" is sent.
    auth().ConfirmPassword("hal@tesselon.example", "Fresh-Start8", code == "123456" ? "654321" : "123456");
    EXPECT_EQ(popupText(5).second, "Invalid verification code provided, please try again.");
    EXPECT_TRUE(statuses.empty()) << "a refused code leaves the status";
    app->step(2);
    EXPECT_FALSE(WaitingPopup::Instance);

    // The refused attempt has not used up the mailed code: the same code is accepted now.
    auth().ConfirmPassword("hal@tesselon.example", "Fresh-Start8", code);
    ASSERT_TRUE(runUntilStatuses(1));
    EXPECT_EQ(statuses, (std::vector<S>{S::FORGOT_PASSWORD_CONFIRM_SUCCESSFUL}));
    statuses.clear();
    // Logging in with the new password proves that the pool changed it, and leaves a session for
    // the last check of this test to see deleted.
    auth().Login("hal@tesselon.example", "Fresh-Start8");
    ASSERT_TRUE(runUntilStatuses(2));
    EXPECT_EQ(statuses.back(), S::AUTHENTICATED);

    // A request for an address the pool does not know ends in NONE, with the service's words.
    statuses.clear();
    auth().RequestForgotPassword("nobody@tesselon.example");
    ASSERT_TRUE(runUntilStatuses(2));
    EXPECT_EQ(statuses, (std::vector<S>{S::FORGOT_PASSWORD, S::NONE}));
    EXPECT_EQ(popupText().second, "Username/client id combination not found.");
    EXPECT_TRUE(AuthenticationManager::IdToken().empty()) << "NONE deleted the session";
}

// Tries the rename in three situations: with nobody signed in, with a name the pool takes, and
// with one it refuses.
TEST_F(Account, ThePreferredNameIsUpdatedAndAnnounced) {
    makeAccount("tromo-hoop-0800", "ivy@tesselon.example", kPassword);
    startApp();
    const auto early = auth().UpdatePerferredUsername("Nobody Yet");
    EXPECT_TRUE(early.succeeded()) << "without a signed-in user it completes at once";
    const int requests = *poolRequests;
    app->step(3);
    EXPECT_EQ(*poolRequests, requests) << "and asks nothing";

    auth().Login("ivy@tesselon.example", kPassword);
    ASSERT_TRUE(app->runUntil([&] { return auth().isAuthenticated(); }, 10));
    EXPECT_FALSE(auth().PreferredUsername) << "none set yet";
    std::vector<std::string> announced;
    // The callback holds `announced` by reference. The subscription is declared after the vector,
    // so it is destroyed first.
    auto subscription = auth().onPreferredUsernameChanged.subscribe(
        [&](const std::string& name) { announced.push_back(name); });
    const auto update = auth().UpdatePerferredUsername("Ivy Downtown");
    // The operation completes only while the app is stepped, so the test waits for isDone() before
    // asking how it ended.
    ASSERT_TRUE(app->runUntil([&] { return update.isDone(); }, 10));
    EXPECT_TRUE(update.succeeded()) << update.error().describe();
    EXPECT_EQ(announced, std::vector<std::string>{"Ivy Downtown"});
    EXPECT_EQ(auth().PreferredUsername, "Ivy Downtown");

    // A refusal fails the operation with the service's message; the caller shows it.
    const auto refused = auth().UpdatePerferredUsername(std::string(5000, 'x'));
    ASSERT_TRUE(app->runUntil([&] { return refused.isDone(); }, 10));
    // isDone() is true for a failure as well, so the result is checked separately.
    EXPECT_TRUE(refused.failed());
    EXPECT_FALSE(refused.error().message.empty());
}

// Checks both halves of a sign-out: the stored values are gone from the device, and the pool no
// longer accepts the old refresh token.
TEST_F(Account, GlobalSignOutRevokesTheRefreshTokenAndReturnsToLogin) {
    makeAccount("tromo-hoop-0900", "jo@tesselon.example", kPassword);
    startApp();
    auth().Login("jo@tesselon.example", kPassword);
    ASSERT_TRUE(app->runUntil([&] { return auth().isAuthenticated(); }, 10));
    // Copied now, because the sign-out empties the stored one and the pool is asked about it at
    // the end.
    const std::string refreshToken = AuthenticationManager::RefreshToken();
    app->preferences().setString(PlayerPrefConstants::ROSTER_MANAGER_GET_ROSTER, "{}");
    statuses.clear();
    auth().SignOut();
    ASSERT_TRUE(runUntilStatuses(2));
    EXPECT_EQ(statuses, (std::vector<S>{S::SIGN_OUT, S::NONE}));
    // The property holds the status before the current one: SIGN_OUT, now that NONE has been set.
    EXPECT_EQ(auth().previousAuthStatus, S::SIGN_OUT);
    ASSERT_TRUE(app->runUntilScene("Login", 5));
    for (auto key :
         {PlayerPrefConstants::USER_NAME, PlayerPrefConstants::USER_EMAIL, PlayerPrefConstants::USER_ID,
          PlayerPrefConstants::TROMO_ID, PlayerPrefConstants::ROSTER_MANAGER_GET_ROSTER})
        EXPECT_FALSE(app->preferences().hasKey(key)) << key;
    EXPECT_TRUE(AuthenticationManager::RefreshToken().empty());

    int status = 0;
    // Bypasses the app and offers the old token to the pool. Deleting it locally would not produce
    // this refusal, so the token was revoked at the pool.
    const json refused = poolRequest("InitiateAuth",
                                     {{"ClientId", "tromo-dev-client"},
                                      {"AuthFlow", "REFRESH_TOKEN_AUTH"},
                                      {"AuthParameters", {{"REFRESH_TOKEN", refreshToken}}}},
                                     &status);
    EXPECT_EQ(status, 400);
    EXPECT_EQ(refused["message"], "Refresh Token has been revoked");
}

// setAuthStatus raises the event before it returns, so nothing is stepped here. Repeated values
// are not filtered out, which lets a second NONE clear values stored since the first.
TEST_F(Account, WritingTheSameStatusTwiceRaisesTheEventTwice) {
    startApp();
    statuses.clear();
    auth().setAuthStatus(S::AUTHENTICATED);
    auth().setAuthStatus(S::AUTHENTICATED);
    EXPECT_EQ(statuses, (std::vector<S>{S::AUTHENTICATED, S::AUTHENTICATED}));
    // Start-up ended in NONE, so the first write leaves NONE as the previous status and the second
    // replaces it with AUTHENTICATED.
    EXPECT_EQ(auth().previousAuthStatus, S::AUTHENTICATED);

    auth().setAuthStatus(S::NONE);
    app->preferences().setString(PlayerPrefConstants::TROMO_ID, "HVL-AGAIN000");
    auth().setAuthStatus(S::NONE);
    // Two AUTHENTICATED and two NONE. The id was planted between the two NONE writes, so only the
    // second of them can have removed it.
    EXPECT_EQ(statuses.size(), 4u);
    EXPECT_EQ(auth().previousAuthStatus, S::NONE);
    EXPECT_FALSE(app->preferences().hasKey(PlayerPrefConstants::TROMO_ID)) << "every NONE clears";
    EXPECT_EQ(AuthenticationManager::API_Authorization(), "");
}

// The counterpart of the refused refresh: when the pool cannot be reached, the run ends at Login
// with the same statuses, but the stored session stays for the next start. That next start also
// has to recover a deleted user name.
TEST_F(Account, AStartUpRefreshThatFindsNoServiceKeepsTheSessionAndAMissingUserNameIsRestored) {
    makeAccount("tromo-hoop-1000", "kai@tesselon.example", kPassword);
    const std::filesystem::path dataDir = devstackDir / "app-data";
    startApp(dataDir);
    auth().Login("kai@tesselon.example", kPassword);
    ASSERT_TRUE(app->runUntil([&] { return auth().isAuthenticated(); }, 10));
    const std::string refreshToken = AuthenticationManager::RefreshToken();
    app->preferences().setString(RosterManager::API_CACHE_KEYS::ROSTER_MANAGER_ROSTERS, "{}");
    stopApp();

    // A network blip at start: this run is signed out, quietly, but nothing stored is lost.
    *poolUnreachable = true;
    statuses.clear();
    startApp(dataDir);
    EXPECT_EQ(app->activeSceneName(), "Login");
    // Here the closing NONE does not wipe the stored values, unlike a NONE written through
    // setAuthStatus or one that follows a refusal.
    EXPECT_EQ(statuses, (std::vector<S>{S::REFRESHING_TOKEN, S::NONE}));
    EXPECT_EQ(AuthenticationManager::RefreshToken(), refreshToken);
    EXPECT_EQ(AuthenticationManager::UserName(), "tromo-hoop-1000");
    EXPECT_EQ(AuthenticationManager::Email(), "kai@tesselon.example");
    EXPECT_TRUE(app->logged("the stored session is kept"));
    EXPECT_TRUE(app->preferences().hasKey(RosterManager::API_CACHE_KEYS::ROSTER_MANAGER_ROSTERS))
        << "the cached roster stays with the kept session";
    app->step(10);
    EXPECT_FALSE(MessagePopup::instanceObject);
    // The user name goes missing (as it can on installs older than its key), and the network comes back.
    app->preferences().deleteKey(PlayerPrefConstants::USER_NAME);
    stopApp();

    *poolUnreachable = false;
    // The pool has to be reachable before startApp, as the refresh takes place during start-up.
    statuses.clear();
    startApp(dataDir);
    EXPECT_EQ(app->activeSceneName(), "Home");
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(statuses[1], S::AUTHENTICATED);
    EXPECT_EQ(AuthenticationManager::UserName(), "tromo-hoop-1000") << "read back from the identity token";
    ASSERT_TRUE(auth().user);
    EXPECT_EQ(auth().user->userName, "tromo-hoop-1000");
    // The request goes out some frames after Home is active, so it is waited for instead of
    // counted at once.
    ASSERT_TRUE(
        app->runUntil([&] { return app->http()->countRequests("CognitoUserName=tromo-hoop-1000") > 0; }, 5))
        << "the roster is asked for under the restored name";
}

// Moves the clock twice in one run, first to shortly before the tokens expire and then far past
// it. The session has to survive both and still be good for a rename and a sign-out.
TEST_F(Account, TheSessionIsRenewedBeforeItRunsOutSoALongRunKeepsWorking) {
    makeAccount("tromo-hoop-1100", "lou@tesselon.example", kPassword);
    startApp();
    auth().Login("lou@tesselon.example", kPassword);
    ASSERT_TRUE(app->runUntil([&] { return auth().isAuthenticated(); }, 10));
    const std::string firstIdToken = AuthenticationManager::IdToken();
    const std::string firstAccessToken = AuthenticationManager::AccessToken();
    statuses.clear();

    // Four minutes before the hour's tokens run out, new ones are in, with no word to the screens.
    *secondsAhead = 56 * 60;
    // 56 * 60 is 3360 of the hour's 3600 seconds, so 240 are left and the old tokens are still
    // valid when they are replaced.
    ASSERT_TRUE(app->runUntil([&] { return AuthenticationManager::IdToken() != firstIdToken; }, 5));
    EXPECT_NE(AuthenticationManager::AccessToken(), firstAccessToken);
    // A renewal during the run raises no REFRESHING_TOKEN, unlike the refresh at start-up.
    EXPECT_TRUE(statuses.empty());
    EXPECT_TRUE(auth().isAuthenticated());
    EXPECT_TRUE(app->logged("session renewed"));

    // The device slept for hours: every token it held has run out, and the first frame renews them.
    *secondsAhead = 5 * 3600;
    // Makes sure the tokens really have expired: those renewed at 3360 seconds last until 6960,
    // and the clock is now at 18000. The pool must follow the same moved clock for this to hold.
    EXPECT_FALSE(pool.verifyIdToken(AuthenticationManager::IdToken()));
    // Waits for a token the pool accepts, not just a different one.
    ASSERT_TRUE(
        app->runUntil([&] { return pool.verifyIdToken(AuthenticationManager::IdToken()).has_value(); }, 5))
        << "what the roster API receives is valid again";
    const auto renamed = auth().UpdatePerferredUsername("Lou After Dark");
    ASSERT_TRUE(app->runUntil([&] { return renamed.isDone(); }, 10));
    EXPECT_TRUE(renamed.succeeded()) << renamed.error().describe();
    EXPECT_EQ(auth().PreferredUsername, "Lou After Dark");

    const std::string refreshToken = AuthenticationManager::RefreshToken();
    auth().SignOut();
    ASSERT_TRUE(runUntilStatuses(2));
    EXPECT_EQ(statuses, (std::vector<S>{S::SIGN_OUT, S::NONE}));
    EXPECT_FALSE(MessagePopup::instanceObject) << "the sign-out reached the pool";
    int status = 0;
    poolRequest("InitiateAuth",
                {{"ClientId", "tromo-dev-client"},
                 {"AuthFlow", "REFRESH_TOKEN_AUTH"},
                 {"AuthParameters", {{"REFRESH_TOKEN", refreshToken}}}},
                &status);
    EXPECT_EQ(status, 400) << "revoked";
}

// Sets the two failures of a renewal side by side: silence from the pool keeps the session and
// leads to another try, while a refusal ends it.
TEST_F(Account, ARenewalThePoolRefusesEndsTheSessionAndOneThatFindsNoPoolTriesAgain) {
    makeAccount("tromo-hoop-1200", "max@tesselon.example", kPassword);
    startApp();
    auth().Login("max@tesselon.example", kPassword);
    ASSERT_TRUE(app->runUntil([&] { return auth().isAuthenticated(); }, 10));
    const std::string firstIdToken = AuthenticationManager::IdToken();

    *poolUnreachable = true;
    *secondsAhead = 58 * 60;
    // At 3480 seconds a renewal is due, but the tokens have 120 seconds left, so the session can
    // outlast a failed attempt.
    app->advance(2);
    EXPECT_TRUE(auth().isAuthenticated()) << "no answer is no verdict";
    EXPECT_EQ(AuthenticationManager::IdToken(), firstIdToken);
    *poolUnreachable = false;
    *secondsAhead = 58 * 60 + 31;
    // The clock is now at 3511 seconds, 31 later than at the failed attempt and still inside the
    // tokens' hour. The next try succeeds without a new login.
    ASSERT_TRUE(app->runUntil([&] { return AuthenticationManager::IdToken() != firstIdToken; }, 5));

    // Signed out everywhere from another device: the next renewal is refused, and this one signs out too.
    int status = 0;
    // Sent straight to the pool, so the app knows nothing of it and still holds its tokens. The
    // status is asserted because the refusal below depends on this call.
    poolRequest("GlobalSignOut", {{"AccessToken", AuthenticationManager::AccessToken()}}, &status);
    ASSERT_EQ(status, 200);
    statuses.clear();
    *secondsAhead = 3 * 3600;
    // Tokens renewed at about 3511 seconds last until about 7111. At 10800 a renewal is overdue,
    // and the pool refuses it.
    ASSERT_TRUE(runUntilStatuses(1));
    // NONE arrives alone, without a SIGN_OUT before it, because the user did not ask to sign out
    // here.
    EXPECT_EQ(statuses, (std::vector<S>{S::NONE}));
    EXPECT_TRUE(AuthenticationManager::RefreshToken().empty());
    EXPECT_TRUE(app->runUntilScene("Login", 5));
}
