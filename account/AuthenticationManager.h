#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Operation.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/userpool/UserPoolClient.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tromo::platform {
class HttpClient;
}

namespace tromo {

enum class AUTHENTICATION_STATUS : int {
    NONE = 0,
    AUTHENTICATED = 1,
    REFRESHING_TOKEN = 2,
    LOG_IN = 3,
    LOG_IN_FAILED = 4,
    SIGN_UP = 5,
    SIGN_UP_SUCCESSFUL = 6,
    SIGN_OUT = 7,
    FORGOT_PASSWORD = 8,
    FORGOT_PASSWORD_CONFIRM = 9,
    FORGOT_PASSWORD_CONFIRM_SUCCESSFUL = 10,
};

using OnAuthStatusChanged = platform::Event<AUTHENTICATION_STATUS>;
using PreferredUsernameChanged = platform::Event<const std::string&>;

// The one owner of the user's account and session. It drives every exchange with the user pool,
// keeps the session tokens (in the secure store) and the account's identifying values (in the
// preferences) between runs, and announces the account state through one status and one event.
//
// Flows return at once; their outcome is told by status changes, popups and stored values. Only
// UpdatePerferredUsername and GetAttributes return an operation, which fails with the service's
// message. Every status write is announced, also when the status does not change, and NONE deletes the
// stored account values.
class AuthenticationManager : public platform::Component {
    TROMO_COMPONENT(AuthenticationManager)
public:
    OnAuthStatusChanged onAuthStatusChanged;
    // Raised when the stored account values have been deleted (signed out or the account deleted), so
    // that what is kept for the account elsewhere, such as its cached roster, goes with them.
    platform::Event<> onStoredAccountCleared;
    // The status before the last write, so that listeners can tell where a NONE came from.
    AUTHENTICATION_STATUS previousAuthStatus = AUTHENTICATION_STATUS::NONE;
    // The user-pool client, made when the manager starts (or by the first flow, if that comes sooner).
    std::unique_ptr<platform::UserPoolClient> provider;
    PreferredUsernameChanged onPreferredUsernameChanged;
    // The account's "preferred_username" as last read; written only by GetAttributes.
    std::optional<std::string> PreferredUsername;
    // The signed-in user and its session; set by a sign-in or a refresh.
    std::optional<platform::UserPoolUser> user;
    // The e-mail address of the last Signup or RequestForgotPassword.
    std::string currentEmail;

    static platform::Ref<AuthenticationManager> Instance;

    static constexpr std::array<std::string_view, 5> PASSWORD_REQUIREMENTS = {
        "Password minimum length: 8 characters.", "Contains at least 1 number.",
        "Contains at least 1 special character.", "Contains at least 1 uppercase letter.",
        "Contains at least 1 lowercase letter.",
    };
    // The user pool's region when the settings name none.
    static constexpr std::string_view Region = "us-east-1";
    // The user pool's id and the app client's id: build settings.
    static const std::string& PoolID();
    static const std::string& ClientID();

    // The plain HTTP client that fetches a new user name (the platform's).
    static platform::HttpClient* client();

    AUTHENTICATION_STATUS authStatus() const { return authStatus_; }
    // Closes the waiting indicator; for NONE deletes the stored account values; records the previous
    // status; raises onAuthStatusChanged. Used inside the manager (and by tests).
    void setAuthStatus(AUTHENTICATION_STATUS status);
    bool isAuthenticated() const { return authStatus_ == AUTHENTICATION_STATUS::AUTHENTICATED; }
    // Changes with every status write. A request remembers it when it is sent; a reply that comes back
    // under another value belongs to a session that has ended or been replaced since (a sign-out, an
    // account deletion, another user's sign-in) and must not reach the app.
    std::uint64_t sessionGeneration() const { return sessionGeneration_; }

    // The stored account values, read on every call; empty when missing.
    static std::string IdToken();
    static std::string AccessToken();
    static std::string RefreshToken();
    // The whole value of the roster API's Authorization header: the id token exactly as stored.
    static std::string API_Authorization();
    static std::string Email();
    static std::string UserId();
    static std::string UserName();
    static std::string CongnitoUserName() { return UserName(); }
    static std::string TromoID();

    // Turns the stored refresh token back into a session (start-up); any failure ends in NONE, quietly.
    void RefreshSession();
    void Login(std::string email, std::string password);
    void Signup(std::string email, std::string password);
    void ConfirmSignUp(std::string ConfirmationCode);
    void ResendConfirmationCode();
    void RequestForgotPassword(std::string email);
    // `Username` is the e-mail address typed in the reset popup.
    void ConfirmPassword(std::string Username, std::string Password, std::string ConfirmationCode);
    platform::Operation<platform::Done> UpdatePerferredUsername(std::string pName);
    void SignOut();
    // NONE, then the home-or-login scene.
    void SetAuthNone();
    platform::Operation<platform::Done> GetAttributes(std::string accessToken);
    void SavePlayerPrefs(const platform::UserPoolTokens& result);
    void clearPlayerPrefs();

protected:
    void Awake() override;
    void Start() override;
    // Renews the session's identity and access tokens before they run out, so that a long run keeps
    // working; quietly, with no status write, since the user stays signed in.
    void Update() override;

private:
    // Whether a NONE also deletes the stored account values.
    enum class StoredAccount { Clear, Keep };

    platform::UserPoolClient& userPool();
    void writeStatus(AUTHENTICATION_STATUS status, StoredAccount stored);

    platform::Routine refreshRoutine();
    platform::Routine loginRoutine(std::string email, std::string password);
    platform::Routine signupRoutine(std::string email, std::string password);
    platform::Routine confirmSignUpRoutine(std::string code);
    platform::Routine resendRoutine();
    platform::Routine forgotPasswordRoutine(std::string email);
    platform::Routine confirmPasswordRoutine(std::string username, std::string password, std::string code);
    platform::Routine updatePreferredRoutine(std::string name, platform::Promise<platform::Done> promise);
    platform::Routine signOutRoutine();
    platform::Routine renewRoutine();
    platform::Routine attributesRoutine(std::string accessToken,
                                        platform::Promise<platform::Done> promise);

    void loginFailed(const std::string& message, const std::string& logLine);
    void signupFailed(const platform::Error& error);
    void refreshFailed(const platform::Error& error);
    // A session of the tokens, issued now, that holds as long as its identity and access tokens do.
    platform::UserPoolSession sessionOf(const platform::UserPoolTokens& tokens);
    // Keeps the signed-in user and plans the renewal of its session.
    void keepUser(platform::UserPoolUser signedIn);
    // The stored "USER_NAME", or, when it has gone missing, the name the identity token was issued to,
    // stored again.
    static std::string userNameFor(const std::string& idToken);

    AUTHENTICATION_STATUS authStatus_ = AUTHENTICATION_STATUS::NONE;
    std::uint64_t sessionGeneration_ = 0;
    // When the session is next renewed; a renewal that failed for want of an answer tries again later.
    std::chrono::system_clock::time_point renewAt_{};
    bool renewing_ = false;
    // Set while renewals fail to reach the service, so that the log says so once and not at every try.
    bool renewalFailing_ = false;
};

} // namespace tromo
