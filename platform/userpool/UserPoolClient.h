#pragma once

#include "platform/engine/Operation.h"
#include "platform/engine/Result.h"

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tromo::platform {

class HttpClient;

// Where the user pool is and which app client speaks to it. The client has no client secret.
struct UserPoolSettings {
    // The service's address, ending in "/": the hosted service, or the local stand-in. Empty stands for
    // the hosted service of the region.
    std::string endpoint;
    std::string region = "us-east-1";
    std::string poolId;
    std::string clientId;
    double timeoutSeconds = 30;

    std::string endpointUrl() const;
    // The part of the pool id after "_", which the SRP arithmetic uses.
    std::string poolName() const;
};

// The three tokens of a session, as the service hands them out.
struct UserPoolTokens {
    std::string IdToken;
    std::string AccessToken;
    std::string RefreshToken;
    int ExpiresIn = 0;
    std::string TokenType;
};

// A signed-in session: its tokens, when it was issued and until when it holds.
struct UserPoolSession {
    UserPoolTokens tokens;
    std::chrono::system_clock::time_point issued;
    std::chrono::system_clock::time_point expires;

    bool isValid(std::chrono::system_clock::time_point now) const {
        return !tokens.IdToken.empty() && !tokens.AccessToken.empty() && now < expires;
    }
};

// The user-pool user of a flow: the name it was started with (an e-mail address may stand for the user
// name), the user name the service reported, and its session once there is one.
struct UserPoolUser {
    std::string userId;
    std::string userName;
    std::optional<UserPoolSession> session;
};

struct UserAttribute {
    std::string Name;
    std::string Value;
};

struct CodeDeliveryDetails {
    std::string AttributeName;
    std::string DeliveryMedium;
    std::string Destination;
};

struct SignUpResult {
    bool UserConfirmed = false;
    std::string UserSub;
    CodeDeliveryDetails CodeDelivery;
};

struct SrpSignInResult {
    UserPoolTokens tokens;
    // The user name as the service reported it during the sign-in (USER_ID_FOR_SRP), which may differ
    // from the e-mail address the user typed.
    std::string userName;
};

struct GetUserResult {
    std::string Username;
    std::vector<UserAttribute> UserAttributes;
};

// The user pool's JSON protocol: POST to the endpoint, "X-Amz-Target:
// AWSCognitoIdentityProviderService.<Operation>", content type application/x-amz-json-1.1. Every call
// returns at once; its operation completes on the main thread when the reply is in, and never fails at
// the operation level: the result carries the error instead, with the service's type and message.
class UserPoolClient {
public:
    // `http` may be null: each request then goes through services().http as it is at that moment.
    explicit UserPoolClient(UserPoolSettings settings, HttpClient* http = nullptr);
    ~UserPoolClient();

    template <class T> using Call = Operation<T>;

    Call<SignUpResult> signUp(std::string username, std::string password,
                              std::vector<UserAttribute> attributes);
    Call<Done> confirmSignUp(std::string username, std::string confirmationCode);
    Call<CodeDeliveryDetails> resendConfirmationCode(std::string username);
    // USER_SRP_AUTH and the PASSWORD_VERIFIER answer, in one: the password never leaves the device.
    Call<SrpSignInResult> signInWithSrp(std::string username, std::string password);
    // REFRESH_TOKEN_AUTH. A reply without a new refresh token keeps the one given, as the reference
    // clients do, so the session stays renewable.
    Call<UserPoolTokens> refreshTokens(std::string refreshToken);
    Call<GetUserResult> getUser(std::string accessToken);
    Call<Done> updateUserAttributes(std::string accessToken, std::vector<UserAttribute> attributes);
    Call<CodeDeliveryDetails> forgotPassword(std::string username);
    Call<Done> confirmForgotPassword(std::string username, std::string confirmationCode,
                                     std::string password);
    // Ends every session of the account: its refresh tokens stop working.
    Call<Done> globalSignOut(std::string accessToken);

    // One request of the protocol; the reply's JSON object, or the error.
    Call<nlohmann::json> call(std::string_view operation, nlohmann::json body);

    const UserPoolSettings& settings() const;
    // The clock of the claim timestamps and of the sessions' lifetimes; the system clock unless a test
    // sets another.
    void setClock(std::function<std::chrono::system_clock::time_point()> clock);
    std::chrono::system_clock::time_point now() const;

    // The error that a reply stands for, or none for a reply that carries the operation's result
    // (then `object` holds it). Public for tests of the protocol's edge cases.
    static std::optional<Error> readReply(std::string_view operation, int status,
                                                  bool connectionFailed, const std::string& transportError,
                                                  const std::string& body, const std::string& errorTypeHeader,
                                                  nlohmann::json& object);

private:
    struct Core;
    std::shared_ptr<Core> core_;
};

} // namespace tromo::platform
