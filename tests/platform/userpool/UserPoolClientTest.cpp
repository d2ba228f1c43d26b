/*
 * Checks the user pool client against scripted replies, with no network in use. A test queues
 * replies, calls the client and then reads both the result and the recorded requests. Replies are
 * used up in order and each request is answered inside the call, so everything a call needs must
 * be queued beforehand; a sign-in needs two replies, one for the challenge and one for the tokens.
 * An empty queue plays the unreachable server.
 */
#include "platform/userpool/UserPoolClient.h"

#include "platform/engine/Services.h"
#include "platform/net/HttpClient.h"

#include <deque>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tromo::platform;
using nlohmann::json;

namespace {

// Answers each request at once with the next canned reply; no reply left is a connection error.
class CannedHttpClient final : public HttpClient {
public:
    // The operation itself succeeds even for a refused connection; the failure is carried in the
    // response's outcome, where the client has to look for it.
    Operation<HttpResponse> send(HttpRequest request) override {
        // Recorded before the queue is looked at, so a request that gets no reply is still
        // counted.
        requests.push_back(std::move(request));
        if (replies.empty())
            return Operation<HttpResponse>::succeeded(
                HttpResponse{HttpOutcome::ConnectionError, 0, {}, {}, "refused"});
        // Moved out before the pop, which destroys the front element.
        HttpResponse reply = std::move(replies.front());
        replies.pop_front();
        return Operation<HttpResponse>::succeeded(std::move(reply));
    }
    // Sets the outcome from the status: 200 is Success, while 400 and 502 are Other. The body is
    // passed on in both cases, so the client can still read a service error from it.
    void reply(long status, std::string body, std::vector<std::pair<std::string, std::string>> headers = {}) {
        replies.push_back({status < 400 ? HttpOutcome::Success : HttpOutcome::Other,
                           status,
                           std::move(body),
                           std::move(headers),
                           {}});
    }
    // Compares names exactly and returns the first match, or an empty string when the header is
    // absent. An index past the recorded requests throws, which fails the test.
    std::string header(std::size_t request, std::string_view name) const {
        for (const auto& [n, v] : requests.at(request).headers) {
            if (n == name)
                return v;
        }
        return {};
    }
    std::deque<HttpResponse> replies;
    std::vector<HttpRequest> requests;
};

UserPoolSettings settings() {
    UserPoolSettings s;
    // Nothing connects to this address; it only has to reappear as the request URL.
    s.endpoint = "http://127.0.0.1:9/userpool/";
    s.poolId = "us-east-1_TromoKat";
    s.clientId = "kat-client";
    return s;
}

// Returns a copy, and the callers' const references keep that temporary alive. The operation must
// already be done because its result is read right away. The check is an EXPECT since an ASSERT
// cannot be used in a function that returns a value.
template <class T> Result<T> resultOf(const Operation<T>& op) {
    EXPECT_TRUE(op.isDone()) << "the canned client answers at once";
    return op.result();
}

// A challenge the client can answer: B is valid hex and not zero, and the secret block is base64.
// Its USERNAME differs from the email typed at sign-in, which lets a test see which of the two is
// used afterwards.
const std::string kChallenge = R"({"ChallengeName":"PASSWORD_VERIFIER","ChallengeParameters":{
    "SALT":"5fcde31ad3424b403861101aeb8b4ea7","SECRET_BLOCK":"AAECAwQF","SRP_B":"abc123",
    "USERNAME":"tromo-kat-0001","USER_ID_FOR_SRP":"tromo-kat-0001"}})";

} // namespace

TEST(UserPoolClient, RequestsSpeakTheServiceProtocol) {
    CannedHttpClient http;
    UserPoolClient client(settings(), &http);
    // CodeDeliveryDetails in the reply is read into the CodeDelivery field checked below.
    http.reply(200,
               R"({"UserConfirmed":false,"UserSub":"sub-1","CodeDeliveryDetails":{"AttributeName":"email",
                        "DeliveryMedium":"EMAIL","Destination":"k***@t***"}})");
    const auto& signUp =
        resultOf(client.signUp("tromo-kat-0001", "Sunny-Court9", {{"email", "kat@tesselon.example"}}));
    ASSERT_TRUE(signUp.ok());
    EXPECT_EQ(signUp.value().UserSub, "sub-1");
    EXPECT_EQ(signUp.value().CodeDelivery.Destination, "k***@t***");

    ASSERT_EQ(http.requests.size(), 1u);
    const HttpRequest& sent = http.requests[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.url, "http://127.0.0.1:9/userpool/");
    // The URL is the same for every operation, so this header is what names the one wanted.
    EXPECT_EQ(http.header(0, "X-Amz-Target"), "AWSCognitoIdentityProviderService.SignUp");
    EXPECT_EQ(http.header(0, "Content-Type"), "application/x-amz-json-1.1");
    // Compared as parsed JSON, so key order and spacing do not matter but an extra or missing
    // field does.
    EXPECT_EQ(json::parse(sent.body), json::parse(R"({"ClientId":"kat-client","Username":"tromo-kat-0001",
        "Password":"Sunny-Court9","UserAttributes":[{"Name":"email","Value":"kat@tesselon.example"}]})"));

    // The sign-in sends A, never the password, and answers the challenge with the claim.
    http.reply(200, kChallenge);
    // Queued before the sign-in starts, because the client sends its second request while still
    // inside the call.
    http.reply(
        200, R"({"AuthenticationResult":{"IdToken":"id-1","AccessToken":"access-1","RefreshToken":"refresh-1",
                        "ExpiresIn":3600,"TokenType":"Bearer"},"ChallengeParameters":{}})");
    const auto& signIn = resultOf(client.signInWithSrp("kat@tesselon.example", "Sunny-Court9"));
    ASSERT_TRUE(signIn.ok()) << signIn.error().describe();
    // The name comes from the challenge, not from the email that was typed.
    EXPECT_EQ(signIn.value().userName, "tromo-kat-0001");
    EXPECT_EQ(signIn.value().tokens.RefreshToken, "refresh-1");
    // Request 0 was the sign-up, so the sign-in's two requests are 1 and 2.
    const json initiate = json::parse(http.requests[1].body);
    EXPECT_EQ(initiate["AuthFlow"], "USER_SRP_AUTH");
    EXPECT_EQ(initiate["AuthParameters"]["USERNAME"], "kat@tesselon.example");
    // The test does not choose A, so it can check only that one was sent.
    EXPECT_FALSE(initiate["AuthParameters"]["SRP_A"].get<std::string>().empty());
    const json respond = json::parse(http.requests[2].body);
    EXPECT_EQ(http.header(2, "X-Amz-Target"), "AWSCognitoIdentityProviderService.RespondToAuthChallenge");
    EXPECT_EQ(respond["ChallengeName"], "PASSWORD_VERIFIER");
    // The answer must use the challenge's user name too, since that is the user the claim was
    // computed for.
    EXPECT_EQ(respond["ChallengeResponses"]["USERNAME"], "tromo-kat-0001");
    EXPECT_EQ(respond["ChallengeResponses"]["PASSWORD_CLAIM_SECRET_BLOCK"], "AAECAwQF");
    // The signature depends on the A of this sign-in, so only its length is fixed: 32 bytes in
    // base64 take 44 characters.
    EXPECT_EQ(respond["ChallengeResponses"]["PASSWORD_CLAIM_SIGNATURE"].get<std::string>().size(), 44u);
    EXPECT_EQ(http.requests[1].body.find("Sunny-Court9"), std::string::npos);
    EXPECT_EQ(http.requests[2].body.find("Sunny-Court9"), std::string::npos);
}

TEST(UserPoolClient, ServiceErrorsKeepTheirTypeAndMessage) {
    CannedHttpClient http;
    UserPoolClient client(settings(), &http);
    // The type stands in the body here, behind a namespace that ends at the hash sign and is cut
    // off.
    http.reply(
        400,
        R"({"__type":"com.amazonaws.cognito#InvalidPasswordException","message":"Password not long enough"})");
    // Here the body has no type; it comes from the header, where everything from the colon on is
    // dropped.
    http.reply(400, R"({"message":"User is disabled."})",
               {{"x-amzn-ErrorType", "NotAuthorizedException:http://example/"}});
    // Takes the first queued reply; the password request below gets the second.
    const auto& a = resultOf(client.signUp("u", "p", {}));
    ASSERT_FALSE(a.ok());
    // A 400 with a readable error form is the service's own answer, as opposed to the BadData
    // cases of the next test.
    EXPECT_EQ(a.error().kind, Error::Kind::Service);
    EXPECT_EQ(a.error().type, "InvalidPasswordException");
    EXPECT_EQ(a.error().message, "Password not long enough");
    const auto& b = resultOf(client.forgotPassword("kat@tesselon.example"));
    ASSERT_FALSE(b.ok());
    EXPECT_EQ(b.error().type, "NotAuthorizedException");
    EXPECT_EQ(b.error().message, "User is disabled.");
}

TEST(UserPoolClient, RepliesOutsideTheProtocolAreFailuresWithAClearMessage) {
    struct Case {
        const char* what;
        long status;
        const char* body;
        Error::Kind kind;
    };
    // BadData marks a reply that cannot be understood or used. The last row differs: its challenge
    // is well formed, but the client does not support it, so the kind is Client.
    const Case cases[] = {
        {"not JSON", 200, "<html>ok</html>", Error::Kind::BadData},
        {"not an object", 200, "[1,2]", Error::Kind::BadData},
        {"an error status without the error form", 502, "Bad Gateway", Error::Kind::BadData},
        {"an empty body", 200, "", Error::Kind::BadData},
        {"no challenge", 200, "{}", Error::Kind::BadData},
        {"B of zero", 200,
         R"({"ChallengeName":"PASSWORD_VERIFIER","ChallengeParameters":{"SALT":"01","SECRET_BLOCK":"AAAA",
            "SRP_B":"0","USERNAME":"u","USER_ID_FOR_SRP":"u"}})",
         Error::Kind::BadData},
        {"B that is not hex", 200, R"({"ChallengeName":"PASSWORD_VERIFIER","ChallengeParameters":{"SALT":"01",
            "SECRET_BLOCK":"AAAA","SRP_B":"xyz","USERNAME":"u","USER_ID_FOR_SRP":"u"}})",
         Error::Kind::BadData},
        {"a secret block that is not base64", 200,
         R"({"ChallengeName":"PASSWORD_VERIFIER","ChallengeParameters":{
            "SALT":"01","SECRET_BLOCK":"%%","SRP_B":"abc","USERNAME":"u","USER_ID_FOR_SRP":"u"}})",
         Error::Kind::BadData},
        {"a parameter of the wrong kind", 200,
         R"({"ChallengeName":"PASSWORD_VERIFIER","ChallengeParameters":{"SALT":1,
            "SECRET_BLOCK":"AAAA","SRP_B":"abc","USERNAME":"u","USER_ID_FOR_SRP":"u"}})",
         Error::Kind::BadData},
        {"another challenge", 200, R"({"ChallengeName":"NEW_PASSWORD_REQUIRED","ChallengeParameters":{}})",
         Error::Kind::Client},
    };
    for (const Case& c : cases) {
        // New for each case, so the request count covers one sign-in and no reply is left over
        // from the case before.
        CannedHttpClient http;
        UserPoolClient client(settings(), &http);
        http.reply(c.status, c.body);
        const auto& result = resultOf(client.signInWithSrp("u", "Sunny-Court9"));
        ASSERT_FALSE(result.ok()) << c.what;
        EXPECT_EQ(result.error().kind, c.kind) << c.what;
        EXPECT_FALSE(result.error().message.empty()) << c.what;
        // The description may end up in a log, so it must not contain the password.
        EXPECT_EQ(result.error().describe().find("Sunny-Court9"), std::string::npos);
        EXPECT_EQ(http.requests.size(), 1u) << c.what << ": nothing is answered after a bad challenge";
    }

    // A challenge answered with a reply that has no tokens.
    CannedHttpClient http;
    UserPoolClient client(settings(), &http);
    http.reply(200, kChallenge);
    // An IdToken alone is not enough: the sign-in fails instead of handing back half a set of
    // tokens.
    http.reply(200, R"({"AuthenticationResult":{"IdToken":"id-only"}})");
    const auto& result = resultOf(client.signInWithSrp("u", "Sunny-Court9"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, Error::Kind::BadData);

    // No answer at all, and no HTTP client at all.
    const auto& unreachable = resultOf(client.getUser("access"));
    // Both replies were used up by the sign-in, so this request met the empty queue and its
    // connection error.
    ASSERT_FALSE(unreachable.ok());
    EXPECT_EQ(unreachable.error().kind, Error::Kind::Connection);
    // With empty services in place, a client built without an HTTP client has none to use. That is
    // reported as Client and not as Connection, since nothing was ever sent.
    ScopedServices none{{}};
    UserPoolClient orphan(settings());
    const auto& noClient = resultOf(orphan.globalSignOut("access"));
    ASSERT_FALSE(noClient.ok());
    EXPECT_EQ(noClient.error().kind, Error::Kind::Client);
}

TEST(UserPoolClient, ARefreshWithoutANewRefreshTokenKeepsTheOneGiven) {
    CannedHttpClient http;
    UserPoolClient client(settings(), &http);
    // Only the second of these replies brings a refresh token. Both calls pass the same old one,
    // so any difference in the result comes from the reply.
    http.reply(
        200,
        R"({"AuthenticationResult":{"IdToken":"id-2","AccessToken":"access-2","ExpiresIn":3600},"ChallengeParameters":{}})");
    http.reply(
        200,
        R"({"AuthenticationResult":{"IdToken":"id-3","AccessToken":"access-3","RefreshToken":"refresh-new"}})");
    const auto& kept = resultOf(client.refreshTokens("refresh-old"));
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(kept.value().IdToken, "id-2");
    // Losing the old token here would leave the user unable to refresh again.
    EXPECT_EQ(kept.value().RefreshToken, "refresh-old");
    EXPECT_EQ(json::parse(http.requests[0].body)["AuthFlow"], "REFRESH_TOKEN_AUTH");
    EXPECT_EQ(json::parse(http.requests[0].body)["AuthParameters"]["REFRESH_TOKEN"], "refresh-old");
    const auto& replaced = resultOf(client.refreshTokens("refresh-old"));
    ASSERT_TRUE(replaced.ok());
    EXPECT_EQ(replaced.value().RefreshToken, "refresh-new");
}

// 3000000000 is above the 32-bit signed limit of 2147483647 and would wrap to -1294967296. The
// client reports 0 instead, and the refresh still succeeds because the tokens themselves are good.
TEST(UserPoolClient, ATokenLifetimeBeyondRangeIsNoneRatherThanANegativeOne) {
    CannedHttpClient http;
    UserPoolClient client(settings(), &http);
    http.reply(200, R"({"AuthenticationResult":{"IdToken":"i","AccessToken":"a","ExpiresIn":3000000000}})");
    http.reply(200, R"({"AuthenticationResult":{"IdToken":"i","AccessToken":"a","ExpiresIn":3600}})");
    const auto& huge = resultOf(client.refreshTokens("refresh"));
    ASSERT_TRUE(huge.ok());
    EXPECT_EQ(huge.value().ExpiresIn, 0);
    const auto& usual = resultOf(client.refreshTokens("refresh"));
    ASSERT_TRUE(usual.ok());
    EXPECT_EQ(usual.value().ExpiresIn, 3600);
}

TEST(UserPoolClient, AnEmptyEndpointIsTheHostedServiceOfTheRegion) {
    UserPoolSettings s = settings();
    // The pool id still begins with us-east-1, so the result shows that the host follows the
    // region field and not the pool id.
    s.endpoint.clear();
    s.region = "eu-west-1";
    EXPECT_EQ(s.endpointUrl(), "https://cognito-idp.eu-west-1.amazonaws.com/");
    EXPECT_EQ(s.poolName(), "TromoKat");
}
