/*
 * Runs sign-up, login, token refresh, password reset and sign-out as coroutines against the user
 * pool. A login and a start-up refresh share one path: get tokens, read the account's attributes
 * with them, store the tokens, hand the user to keepUser, and only then announce AUTHENTICATED.
 * From there Update watches the clock and renews the tokens before they run out. Status changes go
 * through writeStatus, which also closes the waiting popup and raises sessionGeneration_; a popup
 * meant to stay must therefore be created after the status write, and a renewal reply for an ended
 * session can be recognised.
 */
#include "account/AuthenticationManager.h"

#include "app/BuildSettings.h"
#include "platform/engine/ManagerInstance.h"
#include "app/MessagePopup.h"
#include "app/SceneMgr.h"
#include "app/WaitingPopup.h"
#include "data/Endpoints.h"
#include "data/Messages.h"
#include "data/PlayerPrefConstants.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/net/HttpClient.h"
#include "platform/store/Preferences.h"
#include "platform/store/SecureStore.h"
#include "platform/userpool/TokenClaims.h"

#include <algorithm>

namespace tromo {

using namespace platform;

namespace {

constexpr const char* kLoggingIn = "Logging in...";
constexpr const char* kSigningUp = "Signing up...";
constexpr const char* kConfirming = "Confirming...";
constexpr const char* kWaiting = "Waiting...";
constexpr const char* kSending = "Sending...";
constexpr const char* kSigningOut = "Signing out...";
constexpr const char* kTryAgain = "\nPlease try again.";
constexpr const char* kDeletedEmail = "That email is deleted.\nPlease try another email or contact ";
// How long before its tokens run out a session is renewed, and how soon a renewal that found no
// service tries again.
constexpr std::chrono::seconds kRenewalMargin = std::chrono::minutes(5);
// With the five-minute margin there is room for about ten tries, 300 / 30, before the tokens run
// out. The tries go on after that too, since Update looks at renewAt_ and not at the expiry.
constexpr std::chrono::seconds kRenewalRetry = std::chrono::seconds(30);
// What a token that states no lifetime is taken to be worth: the user pool's usual hour.
constexpr std::chrono::seconds kUsualTokenLifetime = std::chrono::hours(1);

std::string readSecure(std::string_view key) {
    SecureStore* store = services().secureStore;
    return store ? store->get(key) : std::string();
}

std::string readPreference(std::string_view key) {
    Preferences* prefs = services().preferences;
    return prefs ? prefs->getString(key, "") : std::string();
}

void writePreference(std::string_view key, std::string_view value) {
    if (Preferences* prefs = services().preferences)
        prefs->setString(key, value);
    else
        Log::warning("No preferences store: " + std::string(key) + " not written");
}

void showSorry(std::string message) {
    MessagePopup::Create(std::string(POPUPTITLE::SORRY), std::move(message), {});
}

// A refusal by the service or a network failure is part of life; anything else is a fault.
void logFailure(const std::string& flow, const Error& error) {
    const std::string line = flow + " failed: " + error.describe();
    if (error.kind == Error::Kind::Service || error.kind == Error::Kind::Connection)
        Log::warning(line);
    else
        Log::error(line);
}

// Whether the service has refused the session itself (its refresh token revoked or expired, the account
// disabled or gone), as opposed to not answering, failing inside or sending something unreadable:
// only a refusal is a reason to forget the stored session.
bool refusesSession(const Error& error) {
    return error.kind == Error::Kind::Service &&
           (error.type == "NotAuthorizedException" || error.type == "UserNotFoundException");
}

// The user name that the roster API's "newuser" reply carries: the body without its double quotes. The
// blanks and line breaks around it are no part of a name either.
std::string userNameFromReply(std::string body) {
    // A quoted u42 followed by a line break becomes u42 and the line break here; first is then 0
    // and last 2, so substr(0, 3) gives u42. Quotes inside the text go as well, not just the outer
    // pair.
    std::erase(body, '"');
    const auto first = body.find_first_not_of(" \t\r\n");
    // A body of nothing but quotes and blanks gives an empty name, which signupRoutine treats as a
    // failed fetch. Without this test substr would be called with npos and throw.
    if (first == std::string::npos)
        return {};
    const auto last = body.find_last_not_of(" \t\r\n");
    return body.substr(first, last - first + 1);
}

} // namespace

Ref<AuthenticationManager> AuthenticationManager::Instance;

void AuthenticationManager::bind(TypeBuilder<AuthenticationManager>&) {}

void AuthenticationManager::Awake() {
    claimManagerInstance(Instance, *this);
    // The lambda captures nothing and looks the manager up at each call, so scene code gets false
    // when Instance holds no manager.
    SceneMgr::isSignedIn = [] {
        AuthenticationManager* auth = Instance.get();
        return auth && auth->isAuthenticated();
    };
}

void AuthenticationManager::Start() {
    userPool();
}

HttpClient* AuthenticationManager::client() {
    return services().http;
}

const std::string& AuthenticationManager::PoolID() { return BuildSettings::current().userPoolId; }

const std::string& AuthenticationManager::ClientID() { return BuildSettings::current().userPoolClientId; }

// Flows get their client here, so none depends on Start having run. The settings are read only
// while provider is empty; a later change to them does not reach a client already made.
UserPoolClient& AuthenticationManager::userPool() {
    if (!provider) {
        const BuildSettings& settings = BuildSettings::current();
        UserPoolSettings pool;
        pool.endpoint = settings.userPoolEndpoint;
        pool.region = settings.userPoolRegion.empty() ? std::string(Region) : settings.userPoolRegion;
        pool.poolId = PoolID();
        pool.clientId = ClientID();
        // No HTTP client is bound here: each request takes the platform's as it is then.
        provider = std::make_unique<UserPoolClient>(std::move(pool));
    }
    return *provider;
}

void AuthenticationManager::setAuthStatus(AUTHENTICATION_STATUS status) {
    writeStatus(status, StoredAccount::Clear);
}

// The order matters to listeners: the stored values and user go first, then the statuses and the
// generation are updated, and the event comes last, so its listeners see the finished state.
// onStoredAccountCleared differs: it is raised from clearPlayerPrefs while authStatus() still
// gives the old status and user is still set.
void AuthenticationManager::writeStatus(AUTHENTICATION_STATUS status, StoredAccount stored) {
    WaitingPopup::close();
    if (status == AUTHENTICATION_STATUS::NONE) {
        if (stored == StoredAccount::Clear)
            clearPlayerPrefs();
        // NOTE: the session object goes with the stored tokens, so that no flow can use a signed-out
        // session; the preferred name stays, as before.
        user.reset();
    }
    previousAuthStatus = authStatus_;
    authStatus_ = status;
    ++sessionGeneration_;
    onAuthStatusChanged.invoke(status);
}

std::string AuthenticationManager::IdToken() {
    return readSecure(PlayerPrefConstants::USER_ID_TOKEN);
}
std::string AuthenticationManager::AccessToken() {
    return readSecure(PlayerPrefConstants::USER_ACCESS_TOKEN);
}
std::string AuthenticationManager::RefreshToken() {
    return readSecure(PlayerPrefConstants::USER_REFRESH_TOKEN);
}
std::string AuthenticationManager::API_Authorization() {
    return IdToken();
}
std::string AuthenticationManager::Email() {
    return readPreference(PlayerPrefConstants::USER_EMAIL);
}
std::string AuthenticationManager::UserId() {
    return readPreference(PlayerPrefConstants::USER_ID);
}
std::string AuthenticationManager::UserName() {
    return readPreference(PlayerPrefConstants::USER_NAME);
}
std::string AuthenticationManager::TromoID() {
    return readPreference(PlayerPrefConstants::TROMO_ID);
}

// Without a secure store only `user` holds the session, and the next start finds no refresh token
// to restore it with.
void AuthenticationManager::SavePlayerPrefs(const UserPoolTokens& result) {
    SecureStore* store = services().secureStore;
    if (!store) {
        Log::error("No secure store: the session is not kept");
        return;
    }
    store->set(PlayerPrefConstants::USER_ID_TOKEN, result.IdToken);
    store->set(PlayerPrefConstants::USER_REFRESH_TOKEN, result.RefreshToken);
    store->set(PlayerPrefConstants::USER_ACCESS_TOKEN, result.AccessToken);
}

// Deletes the tokens and the account's identifying values; PreferredUsername in memory and the
// stored USER_BIRTHDAY are not touched. The event comes last, and also when neither store exists,
// so listeners hear of it in any case.
void AuthenticationManager::clearPlayerPrefs() {
    if (SecureStore* secure = services().secureStore) {
        for (auto key : {PlayerPrefConstants::USER_ID_TOKEN, PlayerPrefConstants::USER_REFRESH_TOKEN,
                         PlayerPrefConstants::USER_ACCESS_TOKEN})
            secure->remove(key);
    }
    if (Preferences* prefs = services().preferences) {
        for (auto key : {PlayerPrefConstants::USER_EMAIL, PlayerPrefConstants::USER_ID,
                         PlayerPrefConstants::TROMO_ID, PlayerPrefConstants::USER_NAME})
            prefs->deleteKey(key);
    }
    onStoredAccountCleared.invoke();
}

UserPoolSession AuthenticationManager::sessionOf(const UserPoolTokens& tokens) {
    // The client's clock is also the one Update compares with. With ExpiresIn 3600 and an access
    // token that runs out in 3000 seconds, expires becomes now + 3000 seconds; with ExpiresIn 0
    // and no expiry found in either token, it is now + one hour.
    const auto now = userPool().now();
    const auto lifetime = tokens.ExpiresIn > 0 ? std::chrono::seconds(tokens.ExpiresIn) : kUsualTokenLifetime;
    auto expires = now + lifetime;
    // The tokens know best when they run out; the sooner of the two is when the session does.
    for (const std::string* token : {&tokens.IdToken, &tokens.AccessToken}) {
        if (const auto expiry = tokenExpiry(*token))
            expires = std::min(expires, *expiry);
    }
    return {tokens, now, expires};
}

// signedIn must carry a session, which is read here without a test. The sign-in flows call this
// before announcing AUTHENTICATED, so that listeners and Update find user and renewAt_ already
// set.
void AuthenticationManager::keepUser(UserPoolUser signedIn) {
    user = std::move(signedIn);
    renewalFailing_ = false;
    const UserPoolSession& session = *user->session;
    // Renewed a little before the end; a short-lived session half-way through.
    const auto margin =
        std::min<std::chrono::system_clock::duration>(kRenewalMargin, (session.expires - session.issued) / 2);
    // For a session of 60 minutes the margin is min(5, 30) = 5, so renewal falls at minute 55; for
    // one of 6 minutes it is min(5, 3) = 3, at minute 3. With a fixed margin, a session shorter
    // than five minutes would be due for renewal the moment it began.
    renewAt_ = session.expires - margin;
}

std::string AuthenticationManager::userNameFor(const std::string& idToken) {
    std::string name = UserName();
    if (name.empty()) {
        // NOTE: every roster request names the account, and the roster API checks that name against the
        // token; a session without it would be signed in and yet refused everything.
        name = tokenUserName(idToken);
        if (!name.empty()) {
            writePreference(PlayerPrefConstants::USER_NAME, name);
            Log::info("USER_NAME restored from the identity token");
        }
    }
    return name;
}

// ---- Flows ----

void AuthenticationManager::RefreshSession() {
    StartRoutine(refreshRoutine());
}

// Both ways out end in NONE, drop `user` and show no popup; they differ in what stays stored. A
// NotAuthorizedException deletes the tokens and account values, while a connection error leaves
// them for the next RefreshSession.
void AuthenticationManager::refreshFailed(const Error& error) {
    logFailure("session refresh", error);
    if (refusesSession(error)) {
        setAuthStatus(AUTHENTICATION_STATUS::NONE);
        return;
    }
    // A network blip, or a service that is down, says nothing about the session: it stays stored, and
    // the next start tries it again. This run goes on signed out.
    Log::warning("session refresh: the stored session is kept for the next try");
    writeStatus(AUTHENTICATION_STATUS::NONE, StoredAccount::Keep);
}

Routine AuthenticationManager::refreshRoutine() {
    setAuthStatus(AUTHENTICATION_STATUS::REFRESHING_TOKEN);
    const std::string refreshToken = RefreshToken();
    if (refreshToken.empty()) {
        setAuthStatus(AUTHENTICATION_STATUS::NONE);
        co_return;
    }
    const auto refreshed = userPool().refreshTokens(refreshToken);
    co_await refreshed;
    const Result<UserPoolTokens> result = refreshed.result();
    if (!result.ok()) {
        refreshFailed(result.error());
        co_return;
    }
    const UserPoolTokens tokens = result.value();
    // The new access token is tried out before the user counts as signed in, so a refusal here
    // still ends in NONE. On success the identifying values are in the preferences before
    // AUTHENTICATED is announced.
    const auto attributes = GetAttributes(tokens.AccessToken);
    co_await attributes;
    if (!attributes.succeeded()) {
        // The new tokens are good, and the service may have handed out a new refresh token with them.
        if (!refusesSession(attributes.error()))
            SavePlayerPrefs(tokens);
        refreshFailed(attributes.error());
        co_return;
    }
    SavePlayerPrefs(tokens);
    keepUser({{}, userNameFor(tokens.IdToken), sessionOf(tokens)});
    Log::info("session refreshed");
    setAuthStatus(AUTHENTICATION_STATUS::AUTHENTICATED);
}

void AuthenticationManager::Update() {
    // renewing_ keeps a second request from starting while one is under way. renewRoutine reads
    // the session's refresh token without testing for a user or session, so both have to be tested
    // here.
    if (renewing_ || !isAuthenticated() || !user || !user->session || userPool().now() < renewAt_)
        return;
    StartRoutine(renewRoutine());
}

Routine AuthenticationManager::renewRoutine() {
    renewing_ = true;
    const std::uint64_t session = sessionGeneration_;
    const auto renewed = userPool().refreshTokens(user->session->tokens.RefreshToken);
    co_await renewed;
    // Cleared before the early return below; otherwise a reply for an ended session would leave
    // the flag set and the next session would not be renewed.
    renewing_ = false;
    // Signed out, or signed in anew, in the meantime: these tokens belong to nobody now.
    if (session != sessionGeneration_ || !isAuthenticated() || !user || !user->session)
        co_return;
    const Result<UserPoolTokens> result = renewed.result();
    if (!result.ok()) {
        if (refusesSession(result.error())) {
            // Signed out everywhere, or the account disabled, from elsewhere: this session is over.
            logFailure("session renewal", result.error());
            SetAuthNone();
            co_return;
        }
        if (!renewalFailing_)
            logFailure("session renewal", result.error());
        renewalFailing_ = true;
        // The current tokens stay in use meanwhile. Counting from now, and not from the old
        // renewAt_, leaves 30 seconds between a failure and the next try; with renewAt_ unchanged,
        // Update would ask again at its next turn.
        renewAt_ = userPool().now() + kRenewalRetry;
        co_return;
    }
    SavePlayerPrefs(result.value());
    // The copy keeps the user name and the other fields; only the session is replaced. As no
    // status is written, sessionGeneration_ stays the same and replies to requests under way still
    // count as current.
    UserPoolUser renewedUser = *user;
    renewedUser.session = sessionOf(result.value());
    keepUser(std::move(renewedUser));
    Log::info("session renewed");
}

void AuthenticationManager::Login(std::string email, std::string password) {
    StartRoutine(loginRoutine(std::move(email), std::move(password)));
}

// A message containing "disable", matched with case, is taken for a disabled account: "User is
// disabled." is replaced by the deleted-email text plus the support address. Other messages keep
// their wording and get kTryAgain. LOG_IN_FAILED is not NONE, so the stored values stay.
void AuthenticationManager::loginFailed(const std::string& message, const std::string& logLine) {
    Log::warning("Login failed: " + logLine);
    setAuthStatus(AUTHENTICATION_STATUS::LOG_IN_FAILED);
    std::string text = message + kTryAgain;
    if (message.find("disable") != std::string::npos)
        text = kDeletedEmail + BuildSettings::current().supportEmail;
    showSorry(std::move(text));
}

// The arguments are taken by value because the coroutine runs on after Login has returned;
// references could dangle once it waits. The same holds for the other routines with arguments.
Routine AuthenticationManager::loginRoutine(std::string email, std::string password) {
    UserPoolUser signingIn{email, {}, {}};
    setAuthStatus(AUTHENTICATION_STATUS::LOG_IN);
    WaitingPopup::Create(kLoggingIn);
    const auto signedIn = userPool().signInWithSrp(email, password);
    // Overwrites this routine's own copy before the wait, so that the password does not stay in
    // the coroutine's frame during the round trips. It has to follow the call above, which needs
    // the password.
    std::fill(password.begin(), password.end(), '\0');
    co_await signedIn;
    const Result<SrpSignInResult> result = signedIn.result();
    if (!result.ok()) {
        loginFailed(result.error().message, result.error().describe());
        co_return;
    }
    const SrpSignInResult signIn = result.value();
    const auto attributes = GetAttributes(signIn.tokens.AccessToken);
    co_await attributes;
    if (!attributes.succeeded()) {
        loginFailed(attributes.error().message, attributes.error().describe());
        co_return;
    }
    // Nothing is stored before the attributes have been read, so a login that fails at either
    // request leaves earlier stored tokens and account values as they were.
    SavePlayerPrefs(signIn.tokens);
    writePreference(PlayerPrefConstants::USER_NAME, signIn.userName);
    signingIn.userName = signIn.userName;
    signingIn.session = sessionOf(signIn.tokens);
    keepUser(std::move(signingIn));
    Log::info("Logged in");
    setAuthStatus(AUTHENTICATION_STATUS::AUTHENTICATED);
}

void AuthenticationManager::Signup(std::string email, std::string password) {
    StartRoutine(signupRoutine(std::move(email), std::move(password)));
}

// NONE deletes the stored USER_NAME with the rest, so the next Signup asks the roster API for a
// new name. A refused password gets the requirement lines under the service's message; other
// errors show their message alone.
void AuthenticationManager::signupFailed(const Error& error) {
    logFailure("Sign-up", error);
    setAuthStatus(AUTHENTICATION_STATUS::NONE);
    std::string message = error.message;
    if (error.type == "InvalidPasswordException") {
        for (std::string_view requirement : PASSWORD_REQUIREMENTS) {
            message += '\n';
            message += requirement;
        }
    }
    showSorry(std::move(message));
}

Routine AuthenticationManager::signupRoutine(std::string email, std::string password) {
    currentEmail = email;
    WaitingPopup::Create(kSigningUp);
    std::string userName = UserName();
    if (userName.empty()) {
        HttpClient* http = client();
        if (!http) {
            signupFailed({Error::Kind::Client, "ClientError",
                          std::string(API_MESSAGE::CONNECTION_ERROR), "no HTTP client for a new user name"});
            co_return;
        }
        HttpRequest request;
        request.method = "GET";
        request.url = ENDPOINTS::url(ENDPOINTS::NEW_USER_NAME);
        request.timeoutSeconds = ENDPOINTS::REQUEST_TIME_OUT;
        Log::info("URL: " + request.url);
        const auto fetched = http->send(std::move(request));
        co_await fetched;
        const bool answered = fetched.succeeded() && fetched.value().outcome == HttpOutcome::Success;
        userName = answered ? userNameFromReply(fetched.value().body) : std::string();
        if (userName.empty()) {
            const bool unreachable =
                !fetched.succeeded() || fetched.value().outcome == HttpOutcome::ConnectionError;
            // The kind is Connection whatever went wrong, so logFailure writes a warning. The user
            // sees the connection message when the server could not be reached, and the other text
            // when an answer brought no usable name.
            signupFailed(Error{Error::Kind::Connection, "NewUserNameFailed",
                          unreachable ? std::string(API_MESSAGE::CONNECTION_ERROR)
                                      : std::string("A user name for the new account could not be made."),
                          fetched.succeeded() ? "newuser: status " + std::to_string(fetched.value().status)
                                              : "newuser: " + fetched.error().describe()});
            co_return;
        }
        // Stored before the account exists, because confirmSignUpRoutine and resendRoutine take
        // the name from the preferences.
        writePreference(PlayerPrefConstants::USER_NAME, userName);
    }
    setAuthStatus(AUTHENTICATION_STATUS::SIGN_UP);
    const auto signedUp = userPool().signUp(userName, password, {{"email", email}});
    std::fill(password.begin(), password.end(), '\0');
    co_await signedUp;
    if (!signedUp.succeeded()) {
        signupFailed(signedUp.error());
        co_return;
    }
    Log::info("Signed up " + userName);
    setAuthStatus(AUTHENTICATION_STATUS::SIGN_UP_SUCCESSFUL);
}

void AuthenticationManager::ConfirmSignUp(std::string ConfirmationCode) {
    StartRoutine(confirmSignUpRoutine(std::move(ConfirmationCode)));
}

// A failure writes no status, since NONE would delete the stored user name that the next try
// needs; the waiting popup is therefore closed by hand. Success announces SIGN_UP_SUCCESSFUL
// again: directly after a sign-up, previousAuthStatus was SIGN_UP the first time and is
// SIGN_UP_SUCCESSFUL now, which lets a listener tell the two apart.
Routine AuthenticationManager::confirmSignUpRoutine(std::string code) {
    WaitingPopup::Create(kConfirming);
    const auto confirmed = userPool().confirmSignUp(UserName(), code);
    co_await confirmed;
    if (!confirmed.succeeded()) {
        logFailure("Sign-up confirmation", confirmed.error());
        showSorry(confirmed.error().message);
        WaitingPopup::close();
        co_return;
    }
    setAuthStatus(AUTHENTICATION_STATUS::SIGN_UP_SUCCESSFUL);
}

void AuthenticationManager::ResendConfirmationCode() {
    StartRoutine(resendRoutine());
}

// Writes no status on either path, so it closes the waiting popup itself and the sign-up stays
// where it was.
Routine AuthenticationManager::resendRoutine() {
    WaitingPopup::Create(kWaiting);
    const auto resent = userPool().resendConfirmationCode(UserName());
    co_await resent;
    if (!resent.succeeded()) {
        logFailure("Resending the confirmation code", resent.error());
        showSorry(resent.error().message);
    }
    WaitingPopup::close();
}

void AuthenticationManager::RequestForgotPassword(std::string email) {
    StartRoutine(forgotPasswordRoutine(std::move(email)));
}

// FORGOT_PASSWORD is written before the popup is created, as the write would close it. A failure
// ends in NONE and so deletes the stored account values too.
Routine AuthenticationManager::forgotPasswordRoutine(std::string email) {
    currentEmail = email;
    setAuthStatus(AUTHENTICATION_STATUS::FORGOT_PASSWORD);
    WaitingPopup::Create(kSending);
    const auto sent = userPool().forgotPassword(email);
    co_await sent;
    if (!sent.succeeded()) {
        setAuthStatus(AUTHENTICATION_STATUS::NONE);
        logFailure("Password reset request", sent.error());
        showSorry(sent.error().message);
        WaitingPopup::close();
        co_return;
    }
    setAuthStatus(AUTHENTICATION_STATUS::FORGOT_PASSWORD_CONFIRM);
}

void AuthenticationManager::ConfirmPassword(std::string Username, std::string Password,
                                            std::string ConfirmationCode) {
    StartRoutine(
        confirmPasswordRoutine(std::move(Username), std::move(Password), std::move(ConfirmationCode)));
}

// Success only announces the new status: no tokens are fetched, so the user still has to log in. A
// failure leaves the status as it is, and another code can be tried.
Routine AuthenticationManager::confirmPasswordRoutine(std::string username, std::string password,
                                                      std::string code) {
    WaitingPopup::Create(kConfirming);
    const auto confirmed = userPool().confirmForgotPassword(username, code, password);
    std::fill(password.begin(), password.end(), '\0');
    co_await confirmed;
    if (!confirmed.succeeded()) {
        logFailure("Password reset", confirmed.error());
        showSorry(confirmed.error().message);
        WaitingPopup::close();
        co_return;
    }
    setAuthStatus(AUTHENTICATION_STATUS::FORGOT_PASSWORD_CONFIRM_SUCCESSFUL);
}

// When signed out this succeeds at once without asking the service, so success does not prove that
// the name was changed. Otherwise the routine gets a copy of the promise and settles the operation
// returned here.
Operation<Done> AuthenticationManager::UpdatePerferredUsername(std::string pName) {
    if (!isAuthenticated())
        return Operation<Done>::succeeded(Done{});
    Promise<Done> promise;
    StartRoutine(updatePreferredRoutine(std::move(pName), promise));
    return promise.operation();
}

Routine AuthenticationManager::updatePreferredRoutine(std::string name, Promise<Done> promise) {
    // The session's own token comes first, as it is there even when no secure store kept it; the
    // stored one is the fallback.
    const std::string access = user && user->session ? user->session->tokens.AccessToken : AccessToken();
    const auto updated = userPool().updateUserAttributes(access, {{"preferred_username", name}});
    co_await updated;
    if (!updated.succeeded()) {
        promise.reject(updated.error());
        co_return;
    }
    // Reads the account back so that PreferredUsername and its event carry the value the service
    // holds. If only this read fails, the operation fails although the update went through.
    const auto attributes = GetAttributes(AccessToken());
    co_await attributes;
    if (!attributes.succeeded()) {
        promise.reject(attributes.error());
        co_return;
    }
    promise.resolve(Done{});
}

void AuthenticationManager::SignOut() {
    StartRoutine(signOutRoutine());
}

Routine AuthenticationManager::signOutRoutine() {
    setAuthStatus(AUTHENTICATION_STATUS::SIGN_OUT);
    WaitingPopup::Create(kSigningOut);
    const std::string access = user && user->session ? user->session->tokens.AccessToken : AccessToken();
    if (access.empty()) {
        // NOTE: with no session there is nothing for the service to end; signing out is then local only.
        SetAuthNone();
        co_return;
    }
    const auto signedOut = userPool().globalSignOut(access);
    co_await signedOut;
    if (!signedOut.succeeded()) {
        setAuthStatus(AUTHENTICATION_STATUS::NONE);
        logFailure("Sign-out", signedOut.error());
        showSorry(signedOut.error().message);
        co_return;
    }
    Log::info("Signed out");
    SetAuthNone();
}

// The status goes first, so that isSignedIn already answers false when the scene manager is
// called.
void AuthenticationManager::SetAuthNone() {
    setAuthStatus(AUTHENTICATION_STATUS::NONE);
    if (SceneMgr* scenes = SceneMgr::instance.get())
        scenes->home();
}

Operation<Done> AuthenticationManager::GetAttributes(std::string accessToken) {
    Promise<Done> promise;
    StartRoutine(attributesRoutine(std::move(accessToken), promise));
    return promise.operation();
}

// The values are stored before the promise resolves, so a waiting flow can read them straight
// after. An attribute that the service does not send leaves the old value in place, and one not
// named here is passed over. No status is written: what a failure means is left to the caller.
Routine AuthenticationManager::attributesRoutine(std::string accessToken, Promise<Done> promise) {
    const auto fetched = userPool().getUser(accessToken);
    co_await fetched;
    const Result<GetUserResult> result = fetched.result();
    if (!result.ok()) {
        logFailure("Reading the account", result.error());
        promise.reject(result.error());
        co_return;
    }
    for (const UserAttribute& attribute : result.value().UserAttributes) {
        if (attribute.Name == "sub") {
            writePreference(PlayerPrefConstants::USER_ID, attribute.Value);
        } else if (attribute.Name == "preferred_username") {
            PreferredUsername = attribute.Value;
            // Raised at each read that brings the attribute, also when the name has not changed.
            onPreferredUsernameChanged.invoke(attribute.Value);
        } else if (attribute.Name == "custom:TromoID") {
            writePreference(PlayerPrefConstants::TROMO_ID, attribute.Value);
        } else if (attribute.Name == "email") {
            writePreference(PlayerPrefConstants::USER_EMAIL, attribute.Value);
        }
    }
    promise.resolve(Done{});
}

} // namespace tromo
