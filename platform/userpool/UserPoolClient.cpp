/*
 * Sends each user-pool operation as a JSON POST to a single endpoint and turns the answer into a
 * typed result or an Error. Most public methods build a request body and hand it to Core::request,
 * which passes it to Core::send and maps the reply object. The password sign-in instead chains two
 * sends, because its second body is computed from the first reply. Core::send lets readReply judge
 * every HTTP answer, so a mapping only runs on a JSON object that came with a 2xx status.
 * Settings, transport and clock live in a shared Core, which a sign-in under way keeps alive even
 * after the client is destroyed.
 */
#include "platform/userpool/UserPoolClient.h"

#include "platform/engine/Services.h"
#include "platform/json/JsonFields.h"
#include "platform/net/HttpClient.h"
#include "platform/userpool/SrpClient.h"

#include <cctype>
#include <limits>

namespace tromo::platform {

namespace {

using nlohmann::json;

// Joined directly to the operation name in send(), so the final dot belongs here: "SignUp" becomes
// "AWSCognitoIdentityProviderService.SignUp". All operations share one URL, and this header value
// tells them apart.
constexpr std::string_view kTargetPrefix = "AWSCognitoIdentityProviderService.";
constexpr std::string_view kContentType = "application/x-amz-json-1.1";
constexpr const char* kUnreadable = "The sign-in service sent an answer the app cannot read.";

// Builds the error for an answer that arrived but cannot be used. The user text stays the same
// whatever went wrong; the operation and the detail go only into the last field.
Error badReply(std::string_view operation, std::string detail) {
    return {Error::Kind::BadData, "InvalidReply", kUnreadable,
            std::string(operation) + ": " + detail};
}

// The exception name without its namespace ("com.amazonaws...#NotAuthorizedException") and without the
// address the header form appends ("NotAuthorizedException:http://...").
std::string cleanType(std::string type) {
    // The namespace goes first, so a colon inside it cannot cut the name off:
    // "a:b#CodeMismatchException:tail" becomes "CodeMismatchException:tail" here and
    // "CodeMismatchException" in the next step. Text with neither mark comes back unchanged.
    if (const auto hash = type.rfind('#'); hash != std::string::npos)
        type.erase(0, hash + 1);
    if (const auto colon = type.find(':'); colon != std::string::npos)
        type.erase(colon);
    return type;
}

// HTTP header names ignore case, so the comparison does too. The first match wins, and a missing
// header gives the same empty text as an empty one.
std::string headerValue(const HttpResponse& response, std::string_view name) {
    for (const auto& [n, value] : response.headers) {
        // Equal lengths keep name[i] in range below and stop a mere prefix from matching.
        if (n.size() != name.size())
            continue;
        bool same = true;
        // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
        // char before each call.
        for (std::size_t i = 0; i < n.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(n[i])) ==
                   std::tolower(static_cast<unsigned char>(name[i]));
        if (same)
            return value;
    }
    return {};
}

// A text member, or none when it is missing or not text.
std::optional<std::string> textOf(const json& object, const char* name) {
    // find() on a JSON value that is not an object gives end(), so such a value yields none
    // instead of an exception. Empty text counts as present; callers that need content must check
    // for it themselves.
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

// Never fails: null or any other non-object gives empty details, and a missing or non-text member
// becomes an empty string. Callers rely on this by passing a null value when the reply has no
// details.
CodeDeliveryDetails deliveryOf(const json& object) {
    CodeDeliveryDetails details;
    if (object.is_object()) {
        details.AttributeName = textOf(object, "AttributeName").value_or("");
        details.DeliveryMedium = textOf(object, "DeliveryMedium").value_or("");
        details.Destination = textOf(object, "Destination").value_or("");
    }
    return details;
}

json attributesJson(const std::vector<UserAttribute>& attributes) {
    // Made an array explicitly, because a default json is null and an empty attribute list would
    // then be sent as null instead of [].
    json list = json::array();
    for (const auto& a : attributes)
        list.push_back({{"Name", a.Name}, {"Value", a.Value}});
    return list;
}

// The tokens of an AuthenticationResult; an error when one of the three that the flow needs is missing.
std::optional<Error> readTokens(std::string_view operation, const json& reply, bool needRefreshToken,
                                        UserPoolTokens& tokens) {
    // Returns the error, so no value means success. `tokens` is written only after the token
    // checks have passed; a returned error leaves it as it was.
    const auto result = reply.find("AuthenticationResult");
    // A reply with a challenge in place of tokens is well formed but asks for a step this client
    // lacks, so it is reported as a Client error rather than as a bad reply.
    if (result == reply.end() || !result->is_object()) {
        if (const auto challenge = textOf(reply, "ChallengeName"))
            return Error{Error::Kind::Client, "UnsupportedChallenge",
                                 "This account needs a sign-in step that the app does not support.",
                                 std::string(operation) + ": challenge " + *challenge};
        return badReply(operation, "no AuthenticationResult");
    }
    const auto id = textOf(*result, "IdToken");
    const auto access = textOf(*result, "AccessToken");
    const auto refresh = textOf(*result, "RefreshToken");
    // An empty token is as useless as a missing one, and both are refused.
    if (!id || id->empty() || !access || access->empty())
        return badReply(operation, "a token is missing");
    // Sign-in demands a refresh token, while a refresh may come back without one; refreshTokens
    // then puts the old one back.
    if (needRefreshToken && (!refresh || refresh->empty()))
        return badReply(operation, "the refresh token is missing");
    tokens.IdToken = *id;
    tokens.AccessToken = *access;
    tokens.RefreshToken = refresh.value_or("");
    tokens.TokenType = textOf(*result, "TokenType").value_or("");
    // A lifetime that is not a whole number of seconds in range counts as none given, as before for
    // one of the wrong kind; a too large one must not wrap into a negative lifetime.
    JsonFields lifetime(*result, std::string(operation));
    tokens.ExpiresIn = lifetime.integer("ExpiresIn", 0, 0, std::numeric_limits<int>::max());
    return std::nullopt;
}

} // namespace

std::string UserPoolSettings::endpointUrl() const {
    // A configured endpoint is used exactly as given and the region is then ignored. Without one,
    // the region must be set, since it becomes part of the host name.
    if (!endpoint.empty())
        return endpoint;
    return "https://cognito-idp." + region + ".amazonaws.com/";
}

// The SRP hash and the claim signature take this short name, not the full pool id, so sign-in has
// to pass this form to SrpClient.
std::string UserPoolSettings::poolName() const {
    return srp::poolNameOf(poolId);
}

// State that may have to outlive the client. The continuations in send() and request() capture
// only their promise and the operation name; signInWithSrp captures the whole Core because it
// sends again later.
struct UserPoolClient::Core {
    UserPoolSettings settings;
    // Not owned. Null means that each send looks up the client in services() at that moment.
    HttpClient* http = nullptr;
    // Read by now() and for the sign-in timestamp. It must hold a callable, since calling an empty
    // std::function throws.
    std::function<std::chrono::system_clock::time_point()> clock = [] {
        return std::chrono::system_clock::now();
    };

    Call<json> send(std::string_view operation, json body) const;

    // Runs `map` over the reply object of a successful call.
    template <class T, class Map> Call<T> request(std::string_view operation, json body, Map map) const {
        // The caller gets the operation of this promise while the continuation settles a copy of
        // it, so both have to refer to the same outcome.
        Promise<T> promise;
        const std::string name(operation);
        send(operation, std::move(body)).then([promise, map, name](const Call<json>& reply) mutable {
            const Result<json> result = reply.result();
            if (!result.ok()) {
                promise.reject(result.error());
                return;
            }
            // settle takes a Result, so a mapping can still turn a 2xx reply into a failure, as
            // getUser does when the user name is missing.
            promise.settle(map(result.value()));
        });
        return promise.operation();
    }
};

// Every operation passes through here, the raw call() included, so transport failures and service
// refusals take the same form for all of them.
UserPoolClient::Call<json> UserPoolClient::Core::send(std::string_view operation, json body) const {
    HttpClient* client = http ? http : services().http;
    // Reported as an operation that has already failed, so callers handle it in the same place as
    // every other error.
    if (!client)
        return Call<json>::failed(Error{Error::Kind::Client, "ClientError",
                                                   "The app cannot reach the sign-in service.",
                                                   std::string(operation) + ": no HTTP client"});
    HttpRequest request;
    request.method = "POST";
    request.url = settings.endpointUrl();
    request.headers = {{"Content-Type", std::string(kContentType)},
                       {"X-Amz-Target", std::string(kTargetPrefix) + std::string(operation)},
                       {"Cache-Control", "no-store"}};
    // The body holds passwords and tokens; it goes nowhere but into the request.
    request.body = body.dump();
    request.timeoutSeconds = settings.timeoutSeconds;
    Promise<json> promise;
    // The continuation may run after the caller's string_view has gone out of scope, so it needs
    // its own copy of the name.
    const std::string name(operation);
    client->send(std::move(request)).then([promise, name](const Operation<HttpResponse>& sent) mutable {
        // There are two ways to fail to connect: the operation itself fails here, or it delivers a
        // response whose outcome is ConnectionError, which readReply handles. Both end as the same
        // "ConnectionError".
        if (!sent.succeeded()) {
            promise.reject(Error{Error::Kind::Connection, "ConnectionError",
                                          "Could not connect to the sign-in service.",
                                          name + ": " + sent.error().describe()});
            return;
        }
        const HttpResponse& response = sent.value();
        json object;
        if (auto error = readReply(name, static_cast<int>(response.status),
                                   response.outcome == HttpOutcome::ConnectionError, response.error,
                                   response.body, headerValue(response, "x-amzn-ErrorType"), object)) {
            promise.reject(std::move(*error));
            return;
        }
        promise.resolve(std::move(object));
    });
    return promise.operation();
}

// Judges an answer in a fixed order: failed connection, no status, 2xx, then everything else as a
// refusal. A returned value is the error; `object` is assigned only on success.
std::optional<Error> UserPoolClient::readReply(std::string_view operation, int status,
                                                       bool connectionFailed,
                                                       const std::string& transportError,
                                                       const std::string& body,
                                                       const std::string& errorTypeHeader, json& object) {
    if (connectionFailed)
        return Error{Error::Kind::Connection, "ConnectionError",
                             "Could not connect to the sign-in service.",
                             std::string(operation) + ": " + transportError};
    // No HTTP status and no reported connection failure means there is nothing to interpret, so
    // this counts as a bad reply. With the transport text "timeout" the detail ends in "no status,
    // timeout".
    if (status == 0)
        return badReply(operation, "no status" + (transportError.empty() ? "" : ", " + transportError));
    // Text over the size or nesting limits reads as no JSON at all.
    auto document = parseDocument(body, "the reply");
    // A parse failure is kept as a discarded value instead of being returned at once, because an
    // error status with an unreadable body can still be named by its header.
    json parsed = document.ok() ? std::move(document).value() : json(json::value_t::discarded);
    const std::string where = "status " + std::to_string(status);
    // Success requires a JSON object even for operations whose mapping ignores the reply, such as
    // ConfirmSignUp; a 2xx status alone is not enough.
    if (status >= 200 && status < 300) {
        if (parsed.is_discarded())
            return badReply(operation, where + ", the reply is not JSON");
        if (!parsed.is_object())
            return badReply(operation, where + ", the reply is not a JSON object");
        object = std::move(parsed);
        return std::nullopt;
    }
    std::string type;
    std::string message;
    if (parsed.is_object()) {
        type = textOf(parsed, "__type").value_or("");
        // The capitalised member counts only when the lower-case one is missing or not text. An
        // empty "message" is therefore kept here and replaced by the type further down.
        message = textOf(parsed, "message").value_or(textOf(parsed, "Message").value_or(""));
    }
    // The body's type takes precedence and the header is the fallback. Both go through cleanType,
    // so callers see one spelling whichever source supplied it.
    if (type.empty())
        type = errorTypeHeader;
    type = cleanType(type);
    // Catches errors that carry no exception name, for example a 502 with an HTML page: the result
    // is "InvalidReply" with "status 502" in the detail, not a service refusal.
    if (type.empty())
        return badReply(operation, where + ", the reply is not the service's error form");
    // A refusal without words still tells the user something.
    if (message.empty())
        message = type;
    // The bare exception name serves as the error code. Status 400 with {"__type":
    // "x#LimitExceededException"} gives "LimitExceededException" as both code and message.
    return Error{Error::Kind::Service, type, message, std::string(operation) + ": " + where};
}

// `http` may be null, see Core. Otherwise it must stay valid while calls are being made, including
// the second request of a running sign-in.
UserPoolClient::UserPoolClient(UserPoolSettings settings, HttpClient* http)
    : core_(std::make_shared<Core>()) {
    core_->settings = std::move(settings);
    core_->http = http;
}

// Releases only this object's share of the Core. A sign-in waiting for its challenge holds another
// share and still sends its second request.
UserPoolClient::~UserPoolClient() = default;

// The reference points into the Core, so callers must not keep it beyond the client's life.
const UserPoolSettings& UserPoolClient::settings() const {
    return core_->settings;
}

// Also affects a sign-in already waiting for its challenge, since the clock is read only when that
// reply arrives.
void UserPoolClient::setClock(std::function<std::chrono::system_clock::time_point()> clock) {
    core_->clock = std::move(clock);
}

std::chrono::system_clock::time_point UserPoolClient::now() const {
    return core_->clock();
}

// Hands back the reply object unmapped, with the same errors as the typed methods.
UserPoolClient::Call<json> UserPoolClient::call(std::string_view operation, json body) {
    return core_->send(operation, std::move(body));
}

UserPoolClient::Call<SignUpResult> UserPoolClient::signUp(std::string username, std::string password,
                                                          std::vector<UserAttribute> attributes) {
    json body = {{"ClientId", core_->settings.clientId},
                 {"Username", username},
                 {"Password", password},
                 {"UserAttributes", attributesJson(attributes)}};
    return core_->request<SignUpResult>(
        "SignUp", std::move(body), [](const json& reply) -> Result<SignUpResult> {
            SignUpResult result;
            // A missing or non-boolean member leaves the result's default in place. No field is
            // required here, so any reply object counts as a successful sign-up.
            if (const auto confirmed = reply.find("UserConfirmed");
                confirmed != reply.end() && confirmed->is_boolean())
                result.UserConfirmed = confirmed->get<bool>();
            result.UserSub = textOf(reply, "UserSub").value_or("");
            if (const auto details = reply.find("CodeDeliveryDetails"); details != reply.end())
                result.CodeDelivery = deliveryOf(*details);
            return result;
        });
}

UserPoolClient::Call<Done> UserPoolClient::confirmSignUp(std::string username, std::string confirmationCode) {
    json body = {{"ClientId", core_->settings.clientId},
                 {"Username", username},
                 {"ConfirmationCode", confirmationCode}};
    // The reply's content is not looked at: a 2xx status with a JSON object is the whole answer.
    return core_->request<Done>("ConfirmSignUp", std::move(body),
                                [](const json&) -> Result<Done> { return Done{}; });
}

UserPoolClient::Call<CodeDeliveryDetails> UserPoolClient::resendConfirmationCode(std::string username) {
    json body = {{"ClientId", core_->settings.clientId}, {"Username", username}};
    return core_->request<CodeDeliveryDetails>("ResendConfirmationCode", std::move(body),
                                               [](const json& reply) -> Result<CodeDeliveryDetails> {
                                                   const auto it = reply.find("CodeDeliveryDetails");
                                                   // The call succeeds even when the reply describes no
                                                   // delivery; the null value then gives details with
                                                   // empty fields.
                                                   return deliveryOf(it == reply.end() ? json() : *it);
                                               });
}

// Signs in with two requests: the first sends the public value A, the second proves knowledge of
// the password with a signature computed from the service's challenge. The password itself goes
// into neither body. Any failure on the way rejects the one promise returned to the caller.
UserPoolClient::Call<SrpSignInResult> UserPoolClient::signInWithSrp(std::string username,
                                                                    std::string password) {
    // The continuations hold this pointer instead of `this`, so they do not depend on the client
    // object still existing.
    auto core = core_;
    // The same instance must serve both steps: the claim computed later has to belong to the A
    // sent in the first request. A fresh one would not match it.
    auto srp = std::make_shared<SrpClient>(core->settings.poolName());
    Promise<SrpSignInResult> promise;
    json initiate = {{"AuthFlow", "USER_SRP_AUTH"},
                     {"ClientId", core->settings.clientId},
                     {"AuthParameters", {{"USERNAME", username}, {"SRP_A", srp->largeAHex()}}}};
    core->send("InitiateAuth", std::move(initiate))
        .then([core, srp, promise, password = std::move(password)](const Call<json>& reply) mutable {
            const Result<json> first = reply.result();
            if (!first.ok()) {
                promise.reject(first.error());
                return;
            }
            const json& challenge = first.value();
            const auto name = textOf(challenge, "ChallengeName");
            if (!name) {
                promise.reject(badReply("InitiateAuth", "no ChallengeName"));
                return;
            }
            // The flow can answer only this challenge; any other is named in the detail and ends
            // the sign-in.
            if (*name != "PASSWORD_VERIFIER") {
                promise.reject(Error{Error::Kind::Client, "UnsupportedChallenge",
                                  "This account needs a sign-in step that the app does not support.",
                                  "InitiateAuth: challenge " + *name});
                return;
            }
            const auto parameters = challenge.find("ChallengeParameters");
            if (parameters == challenge.end() || !parameters->is_object()) {
                promise.reject(badReply("InitiateAuth", "no ChallengeParameters"));
                return;
            }
            const auto userIdForSrp = textOf(*parameters, "USER_ID_FOR_SRP");
            const auto salt = textOf(*parameters, "SALT");
            const auto serverB = textOf(*parameters, "SRP_B");
            const auto secretBlock = textOf(*parameters, "SECRET_BLOCK");
            // All four values go into the claim, so one missing or non-text value makes it
            // impossible to compute.
            if (!userIdForSrp || !salt || !serverB || !secretBlock) {
                promise.reject(badReply("InitiateAuth", "a challenge parameter is missing"));
                return;
            }
            std::string problem;
            // The time is taken now, not when the sign-in began, so waiting for the first reply
            // does not make it older. The captured pointer `srp` does not hide the namespace in
            // `srp::timestamp`, because a name before "::" is looked up only among namespaces and
            // types.
            const auto claim = srp->passwordClaim(*userIdForSrp, password, *serverB, *salt, *secretBlock,
                                                  srp::timestamp(core->clock()), problem);
            // Without a claim, `problem` supplies the detail of the error.
            if (!claim) {
                promise.reject(badReply("InitiateAuth", problem));
                return;
            }
            // The user id, timestamp and secret block sent here must be those the signature
            // covers. That is why USERNAME is the id from the challenge rather than the name the
            // user typed, and why the timestamp comes from the claim instead of a second look at
            // the clock.
            json respond = {{"ChallengeName", "PASSWORD_VERIFIER"},
                            {"ClientId", core->settings.clientId},
                            {"ChallengeResponses",
                             {{"USERNAME", *userIdForSrp},
                              {"PASSWORD_CLAIM_SECRET_BLOCK", claim->secretBlock},
                              {"TIMESTAMP", claim->timestamp},
                              {"PASSWORD_CLAIM_SIGNATURE", claim->signature}}}};
            // Passed back when the service gave one and left out otherwise, rather than sent as
            // empty text.
            if (const auto session = textOf(challenge, "Session"))
                respond["Session"] = *session;
            const std::string userName = *userIdForSrp;
            core->send("RespondToAuthChallenge", std::move(respond))
                .then([promise, userName](const Call<json>& answered) mutable {
                    const Result<json> second = answered.result();
                    if (!second.ok()) {
                        promise.reject(second.error());
                        return;
                    }
                    SrpSignInResult result;
                    // This is the service's id for the user, which can differ from the name passed
                    // in.
                    result.userName = userName;
                    if (auto error =
                            readTokens("RespondToAuthChallenge", second.value(), true, result.tokens)) {
                        promise.reject(std::move(*error));
                        return;
                    }
                    promise.resolve(std::move(result));
                });
        });
    return promise.operation();
}

UserPoolClient::Call<UserPoolTokens> UserPoolClient::refreshTokens(std::string refreshToken) {
    json body = {{"AuthFlow", "REFRESH_TOKEN_AUTH"},
                 {"ClientId", core_->settings.clientId},
                 {"AuthParameters", {{"REFRESH_TOKEN", refreshToken}}}};
    return core_->request<UserPoolTokens>(
        "InitiateAuth", std::move(body), [refreshToken](const json& reply) -> Result<UserPoolTokens> {
            UserPoolTokens tokens;
            if (auto error = readTokens("InitiateAuth", reply, false, tokens))
                return std::move(*error);
            // A new refresh token in the reply wins; the old one fills in only when none came, so
            // a successful result carries whichever is current.
            if (tokens.RefreshToken.empty())
                tokens.RefreshToken = refreshToken;
            return tokens;
        });
}

UserPoolClient::Call<GetUserResult> UserPoolClient::getUser(std::string accessToken) {
    json body = {{"AccessToken", accessToken}};
    return core_->request<GetUserResult>(
        "GetUser", std::move(body), [](const json& reply) -> Result<GetUserResult> {
            GetUserResult result;
            const auto name = textOf(reply, "Username");
            const auto attributes = reply.find("UserAttributes");
            // Unlike the sign-up reply, this one is refused without its main fields, as an empty
            // user would look like a real answer. An empty attribute array is accepted.
            if (!name || attributes == reply.end() || !attributes->is_array())
                return badReply("GetUser", "no Username or UserAttributes");
            result.Username = *name;
            for (const json& attribute : *attributes) {
                // One malformed attribute is skipped instead of failing the whole reply; the rest
                // keep their order.
                if (!attribute.is_object())
                    continue;
                const auto n = textOf(attribute, "Name");
                const auto v = textOf(attribute, "Value");
                if (n && v)
                    result.UserAttributes.push_back({*n, *v});
            }
            return result;
        });
}

UserPoolClient::Call<Done> UserPoolClient::updateUserAttributes(std::string accessToken,
                                                                std::vector<UserAttribute> attributes) {
    // An empty list is sent as [], and only the attributes given here appear in the request.
    json body = {{"AccessToken", accessToken}, {"UserAttributes", attributesJson(attributes)}};
    return core_->request<Done>("UpdateUserAttributes", std::move(body),
                                [](const json&) -> Result<Done> { return Done{}; });
}

UserPoolClient::Call<CodeDeliveryDetails> UserPoolClient::forgotPassword(std::string username) {
    json body = {{"ClientId", core_->settings.clientId}, {"Username", username}};
    return core_->request<CodeDeliveryDetails>("ForgotPassword", std::move(body),
                                               [](const json& reply) -> Result<CodeDeliveryDetails> {
                                                   const auto it = reply.find("CodeDeliveryDetails");
                                                   // As in resendConfirmationCode, absent details do
                                                   // not turn the success into an error.
                                                   return deliveryOf(it == reply.end() ? json() : *it);
                                               });
}

UserPoolClient::Call<Done> UserPoolClient::confirmForgotPassword(std::string username,
                                                                 std::string confirmationCode,
                                                                 std::string password) {
    json body = {{"ClientId", core_->settings.clientId},
                 {"Username", username},
                 {"ConfirmationCode", confirmationCode},
                 {"Password", password}};
    return core_->request<Done>("ConfirmForgotPassword", std::move(body),
                                [](const json&) -> Result<Done> { return Done{}; });
}

// The user is identified by the access token alone, so neither the client id nor a user name is
// sent.
UserPoolClient::Call<Done> UserPoolClient::globalSignOut(std::string accessToken) {
    json body = {{"AccessToken", accessToken}};
    return core_->request<Done>("GlobalSignOut", std::move(body),
                                [](const json&) -> Result<Done> { return Done{}; });
}

} // namespace tromo::platform
