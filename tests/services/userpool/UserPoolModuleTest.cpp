/*
 * Runs the user pool end to end: a LoopbackServer serves the module from a temporary directory,
 * and a UserPoolClient talks to it through a loopback HTTP client. Raw requests cover what that
 * client does not send, and helpers read tokens and the outbox file directly. Tests that need a
 * usable account call makeAccount, which signs up, takes the mailed code from the outbox and
 * confirms, since an unconfirmed account cannot sign in. Time is moved by changing the fixture's
 * clock offset, which the module's clock adds to the real time.
 */
#include "services/userpool/UserPoolModule.h"

#include "platform/userpool/SrpClient.h"
#include "platform/userpool/SrpMath.h"
#include "platform/userpool/UserPoolClient.h"
#include "services/userpool/LoopbackServer.h"
#include "services/userpool/TokenSigner.h"
#include "tests/platform/userpool/LoopbackHttpClient.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <sstream>
#include <sys/stat.h>

using namespace tromo;
using namespace tromo::devstack;
using namespace tromo::platform;
using nlohmann::json;

namespace {

// Has upper case, lower case, a digit, a symbol and 13 characters, so it meets the rules listed in
// the password policy test. The first test also searches the stored files for this exact text.
constexpr const char* kPassword = "Court-Vision7";

// mkdtemp replaces the six X's in place, so the pattern must be a writable string, and the
// returned value is the finished name. GoogleTest builds a new fixture for each test, so each one
// gets its own directory.
std::filesystem::path makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tromo-userpool-XXXXXX").string();
    // ASSERT macros cannot be used in a function that returns a value, and without a directory the
    // fixture has nothing to work on.
    if (!mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

// A file that cannot be opened reads as empty text, because the stream state is not checked.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether the token's signature checks out with nothing but the published JWKS document.
bool verifiesWithJwks(const std::string& token, const json& jwks) {
    // Only the first published key is tried; the token header's key id is not consulted.
    const auto& key = jwks["keys"][0];
    const auto n = TokenSigner::fromBase64Url(key["n"].get<std::string>());
    const auto e = TokenSigner::fromBase64Url(key["e"].get<std::string>());
    // The last dot parts the signature from the signed text. For "aa.bb.cc" it is at 5: the
    // signature part is "cc" and the signed input is "aa.bb", dot between header and payload
    // included.
    const std::size_t dot = token.rfind('.');
    const auto signature = TokenSigner::fromBase64Url(token.substr(dot + 1));
    if (!n || !e || !signature)
        return false;
    // The JWKS numbers are big-endian bytes under the base64url, which is the form BN_bin2bn
    // reads.
    BIGNUM* bn =
        BN_bin2bn(reinterpret_cast<const unsigned char*>(n->data()), static_cast<int>(n->size()), nullptr);
    BIGNUM* be =
        BN_bin2bn(reinterpret_cast<const unsigned char*>(e->data()), static_cast<int>(e->size()), nullptr);
    // The builder refers to the two BIGNUMs until OSSL_PARAM_BLD_to_param has run, so they must
    // stay alive up to that call; here they are freed at the end.
    OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_N, bn);
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_E, be);
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(build);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    // Stays null if the key cannot be built, which the check of pkey below turns into a plain
    // false.
    EVP_PKEY* pkey = nullptr;
    EVP_PKEY_fromdata_init(ctx);
    EVP_PKEY_fromdata(ctx, &pkey, EVP_PKEY_PUBLIC_KEY, params);
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    const std::string input = token.substr(0, dot);
    // Both OpenSSL calls are compared with 1 because a failure may be zero or negative, and a
    // negative number would count as true.
    const bool ok =
        pkey && EVP_DigestVerifyInit(md, nullptr, EVP_sha256(), nullptr, pkey) == 1 &&
        EVP_DigestVerify(md, reinterpret_cast<const unsigned char*>(signature->data()), signature->size(),
                         reinterpret_cast<const unsigned char*>(input.data()), input.size()) == 1;
    EVP_MD_CTX_free(md);
    EVP_PKEY_free(pkey);
    EVP_PKEY_CTX_free(ctx);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(build);
    BN_free(bn);
    BN_free(be);
    return ok;
}

// Decodes the payload without checking the signature. For "aa.bb.cc" the dots are at 2 and 5, so
// substr(3, 2) gives "bb". The text must be a well-formed token, as the decoded value is
// dereferenced unchecked.
json claimsOf(const std::string& token) {
    const std::size_t first = token.find('.'), second = token.find('.', first + 1);
    return json::parse(*TokenSigner::fromBase64Url(token.substr(first + 1, second - first - 1)));
}

// Holds one complete pool per test. The module is a member and the server only borrows a pointer
// to it, so the order of the members and of the teardown matters.
class UserPool : public ::testing::Test {
protected:
    UserPool() {
        server = std::make_unique<LoopbackServer>(std::vector<DevstackModule*>{&module}, dir);
        http = std::make_unique<tromo::testing::LoopbackHttpClient>(server->baseUrl());
        // The client's settings are taken from the running server, because the endpoint contains
        // its base URL, which is known only once the server exists.
        UserPoolSettings s;
        s.endpoint = server->settings()["userPoolEndpoint"];
        s.poolId = server->settings()["userPoolId"];
        s.clientId = server->settings()["userPoolClientId"];
        client = std::make_unique<UserPoolClient>(s, http.get());
    }
    ~UserPool() override {
        // The client goes first because it uses the raw http pointer, then the server because it
        // uses the module. Only after that are the files removed, while the module itself is
        // destroyed later with the members.
        client.reset();
        server.reset();
        std::filesystem::remove_all(dir);
    }

    UserPoolModule::Options options() {
        UserPoolModule::Options o;
        // Captures the fixture, not the offset's value, so a test can change clockOffset after the
        // module is built and the next clock reading follows it.
        o.clock = [this] { return std::chrono::system_clock::now() + clockOffset; };
        return o;
    }

    // Without a running engine the loopback client answers at once, so every call is done on return.
    template <class T> Result<T> run(const Operation<T>& op) {
        EXPECT_TRUE(op.isDone());
        return op.result();
    }

    // The latest code delivered to the address for the purpose, read from the outbox file.
    std::string codeFor(const std::string& email, const std::string& purpose) {
        std::istringstream lines(readFile(module.outboxFile()));
        std::string line, code;
        // Each match overwrites the one before, so the last matching line wins, and the code stays
        // empty if none matches. The address is compared exactly, so it must be spelled as in the
        // message.
        while (std::getline(lines, line)) {
            const json message = json::parse(line);
            if (message["to"] == email && message["purpose"] == purpose)
                code = message["code"];
        }
        return code;
    }

    // A failed ASSERT here ends only this helper; the calling test is marked as failed but runs
    // on.
    void makeAccount(const std::string& username, const std::string& email,
                     const std::string& password = kPassword) {
        const auto signUp = run(client->signUp(username, password, {{"email", email}}));
        ASSERT_TRUE(signUp.ok()) << signUp.error().describe();
        const auto confirmed = run(client->confirmSignUp(username, codeFor(email, "confirm-sign-up")));
        ASSERT_TRUE(confirmed.ok()) << confirmed.error().describe();
    }

    // A raw protocol request, for the shapes the client never sends.
    httplib::Result post(const std::string& target, const std::string& body,
                         const std::string& contentType = "application/x-amz-json-1.1") {
        httplib::Client raw(server->baseUrl());
        httplib::Headers headers;
        // An empty target leaves the header out altogether, which is how the malformed-request
        // test sends a request without an operation.
        if (!target.empty())
            headers.emplace("X-Amz-Target", "AWSCognitoIdentityProviderService." + target);
        return raw.Post("/userpool/", headers, body, contentType);
    }

    // Members are built in this order: the module's initialiser calls options(), whose clock reads
    // clockOffset, so the offset must come before the module. The server and clients start empty
    // and are filled by the constructor body.
    std::filesystem::path dir = makeTempDir();
    // Distance from the real time, not a running total: assigning a new value replaces the earlier
    // shift.
    std::chrono::seconds clockOffset{0};
    UserPoolModule module{options()};
    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<tromo::testing::LoopbackHttpClient> http;
    std::unique_ptr<UserPoolClient> client;
};

} // namespace

TEST_F(UserPool, SignUpConfirmAndSrpSignInByEmailGiveVerifiableTokensWithAPublicId) {
    // Registered with capitals but used in lower case for the sign-in below: the lookup must
    // ignore letter case, while the token and the attributes must keep the original spelling.
    makeAccount("tromo-hoop-0001", "Kai.Rivers@tesselon.example");
    const auto signIn = run(client->signInWithSrp("kai.rivers@tesselon.example", kPassword));
    ASSERT_TRUE(signIn.ok()) << signIn.error().describe();
    EXPECT_EQ(signIn.value().userName, "tromo-hoop-0001") << "the e-mail address stands for the user name";
    const UserPoolTokens& tokens = signIn.value().tokens;

    // A plain HTTP client fetches the key document, so it must be readable without a token.
    httplib::Client raw(server->baseUrl());
    const auto jwks = raw.Get("/userpool/us-east-1_TromoDev/.well-known/jwks.json");
    ASSERT_TRUE(jwks);
    ASSERT_EQ(jwks->status, 200);
    EXPECT_TRUE(verifiesWithJwks(tokens.IdToken, json::parse(jwks->body)));
    EXPECT_TRUE(verifiesWithJwks(tokens.AccessToken, json::parse(jwks->body)));
    const json id = claimsOf(tokens.IdToken);
    EXPECT_EQ(id["token_use"], "id");
    EXPECT_EQ(id["aud"], "tromo-dev-client");
    EXPECT_EQ(id["cognito:username"], "tromo-hoop-0001");
    EXPECT_EQ(id["email"], "Kai.Rivers@tesselon.example");
    EXPECT_EQ(id["iss"], server->baseUrl() + "/userpool/us-east-1_TromoDev");
    // makeAccount sends only the e-mail address, so this id has to come from the pool itself.
    EXPECT_TRUE(id["custom:TromoID"].get<std::string>().starts_with("HVL-"));
    // Both tokens have just passed against the same key, so a valid signature does not tell them
    // apart; verifyIdToken has to look at the content too.
    EXPECT_TRUE(module.verifyIdToken(tokens.IdToken));
    EXPECT_FALSE(module.verifyIdToken(tokens.AccessToken)) << "an access token is no id token";

    const auto user = run(client->getUser(tokens.AccessToken));
    ASSERT_TRUE(user.ok());
    // The service answers with a list of name and value pairs; an object allows lookup by name.
    // The ids in it must equal those in the token, or the app would see two identities for one
    // account.
    json attributes = json::object();
    for (const auto& a : user.value().UserAttributes)
        attributes[a.Name] = a.Value;
    EXPECT_EQ(attributes["custom:TromoID"], id["custom:TromoID"]);
    EXPECT_EQ(attributes["sub"], id["sub"]);
    EXPECT_EQ(attributes["email"], "Kai.Rivers@tesselon.example");

    // The password went nowhere: not into the store, the outbox or the key file.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(readFile(entry.path()).find(kPassword), std::string::npos) << entry.path();
    // The outbox holds confirmation and reset codes in clear text, so other users of the machine
    // must not read it. The mask looks at that single permission bit.
    EXPECT_EQ(std::filesystem::status(module.outboxFile()).permissions() &
                  std::filesystem::perms::others_read,
              std::filesystem::perms::none);
}

TEST_F(UserPool, RefusalsCarryTheServiceTypesAndMessages) {
    makeAccount("tromo-hoop-0002", "mara@tesselon.example");
    struct Case {
        std::string who, password, type, message;
    };
    // Left unconfirmed on purpose for the third case below; the result is not needed.
    run(client->signUp("tromo-hoop-0003", kPassword, {{"email", "unconfirmed@tesselon.example"}}));
    const Case cases[] = {
        {"mara@tesselon.example", "Court-Vision8", "NotAuthorizedException",
         "Incorrect username or password."},
        {"nobody@tesselon.example", kPassword, "UserNotFoundException", "User does not exist."},
        {"unconfirmed@tesselon.example", kPassword, "UserNotConfirmedException", "User is not confirmed."},
    };
    for (const Case& c : cases) {
        const auto result = run(client->signInWithSrp(c.who, c.password));
        ASSERT_FALSE(result.ok()) << c.who;
        EXPECT_EQ(result.error().type, c.type) << c.who;
        EXPECT_EQ(result.error().message, c.message) << c.who;
    }
    // Disabled only after the loop, because the wrong-password case needs this account enabled.
    // The right password is used now, and since the type equals that of a wrong password, the
    // message is what tells the two refusals apart.
    ASSERT_TRUE(module.disableUser("mara@tesselon.example"));
    const auto disabled = run(client->signInWithSrp("mara@tesselon.example", kPassword));
    ASSERT_FALSE(disabled.ok());
    EXPECT_EQ(disabled.error().type, "NotAuthorizedException");
    EXPECT_EQ(disabled.error().message, "User is disabled.");
}

TEST_F(UserPool, ThePasswordPolicyIsAnsweredAsInvalidPassword) {
    // Each password breaks exactly one rule, so the expected message does not depend on the order
    // in which rules are checked. "Ab1!xyz" has all four kinds of character but only 7 in total;
    // the others have 8 and lack one kind.
    const std::pair<const char*, const char*> cases[] = {
        {"Ab1!xyz", "Password did not conform with policy: Password not long enough"},
        {"Abcdefg!", "Password did not conform with policy: Password must have numeric characters"},
        {"Abcdefg1", "Password did not conform with policy: Password must have symbol characters"},
        {"abcdef1!", "Password did not conform with policy: Password must have uppercase characters"},
        {"ABCDEF1!", "Password did not conform with policy: Password must have lowercase characters"},
    };
    for (const auto& [password, message] : cases) {
        const auto result =
            run(client->signUp("tromo-policy", password, {{"email", "policy@tesselon.example"}}));
        ASSERT_FALSE(result.ok()) << password;
        EXPECT_EQ(result.error().type, "InvalidPasswordException") << password;
        EXPECT_EQ(result.error().message, message);
    }
    // The same user name was refused five times above. Success here shows that a refused sign-up
    // leaves no account behind, and that 8 characters are enough; only the repeat after it meets
    // an existing name.
    EXPECT_TRUE(run(client->signUp("tromo-policy", "Abcdef1!", {{"email", "policy@tesselon.example"}})).ok());
    const auto again =
        run(client->signUp("tromo-policy", "Abcdef1!", {{"email", "policy@tesselon.example"}}));
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().type, "UsernameExistsException");
}

TEST_F(UserPool, TokensExpireAndTheRefreshTokenRenewsThem) {
    makeAccount("tromo-hoop-0004", "jun@tesselon.example");
    const auto signIn = run(client->signInWithSrp("jun@tesselon.example", kPassword));
    ASSERT_TRUE(signIn.ok());
    // Moves the module's clock without waiting. Two hours must outlast the access and id tokens
    // but not the refresh token.
    clockOffset = std::chrono::hours(2);
    const auto expired = run(client->getUser(signIn.value().tokens.AccessToken));
    ASSERT_FALSE(expired.ok());
    EXPECT_EQ(expired.error().message, "Access Token has expired");
    EXPECT_FALSE(module.verifyIdToken(signIn.value().tokens.IdToken));

    const auto renewed = run(client->refreshTokens(signIn.value().tokens.RefreshToken));
    ASSERT_TRUE(renewed.ok()) << renewed.error().describe();
    EXPECT_EQ(renewed.value().RefreshToken, signIn.value().tokens.RefreshToken)
        << "kept, as none new was sent";
    // The offset still applies, so the renewed token must have been issued by the shifted clock to
    // be valid here.
    EXPECT_TRUE(run(client->getUser(renewed.value().AccessToken)).ok());

    const auto forged = run(client->refreshTokens("not-a-refresh-token"));
    ASSERT_FALSE(forged.ok());
    EXPECT_EQ(forged.error().type, "NotAuthorizedException");
    // Counted from the real time, so the total is 744 hours, not 746. The refresh token's life
    // must therefore end between 2 hours and 31 days.
    clockOffset = std::chrono::hours(24 * 31);
    const auto stale = run(client->refreshTokens(signIn.value().tokens.RefreshToken));
    ASSERT_FALSE(stale.ok());
    EXPECT_EQ(stale.error().message, "Refresh Token has expired");
}

TEST_F(UserPool, GlobalSignOutRevokesEverySessionOfTheAccount) {
    makeAccount("tromo-hoop-0005", "ola@tesselon.example");
    // One session is opened by e-mail address and one by user name, to show that both belong to
    // the same account.
    const auto first = run(client->signInWithSrp("ola@tesselon.example", kPassword));
    const auto second = run(client->signInWithSrp("tromo-hoop-0005", kPassword));
    ASSERT_TRUE(first.ok() && second.ok());
    // Only the second session's token is presented; the loop then expects the first session to be
    // closed as well.
    ASSERT_TRUE(run(client->globalSignOut(second.value().tokens.AccessToken)).ok());
    for (const auto* session : {&first, &second}) {
        const auto refreshed = run(client->refreshTokens(session->value().tokens.RefreshToken));
        ASSERT_FALSE(refreshed.ok());
        EXPECT_EQ(refreshed.error().message, "Refresh Token has been revoked");
        const auto user = run(client->getUser(session->value().tokens.AccessToken));
        ASSERT_FALSE(user.ok());
        EXPECT_EQ(user.error().message, "Access Token has been revoked");
        // The id token is still correctly signed and in date, so the refusal must come from what
        // the module remembers about the sign-out.
        EXPECT_FALSE(module.verifyIdToken(session->value().tokens.IdToken));
    }
    EXPECT_TRUE(run(client->signInWithSrp("ola@tesselon.example", kPassword)).ok())
        << "a new sign-in still works";
}

TEST_F(UserPool, APasswordResetByEmailCodeReplacesThePassword) {
    makeAccount("tromo-hoop-0006", "pia@tesselon.example");
    ASSERT_TRUE(run(client->forgotPassword("pia@tesselon.example")).ok());
    const std::string code = codeFor("pia@tesselon.example", "reset-password");
    ASSERT_EQ(code.size(), 6u);
    // Picks a guess that differs from the real code even in the rare case that the code is
    // "000000".
    const auto wrong = run(client->confirmForgotPassword(
        "pia@tesselon.example", code == "000000" ? "111111" : "000000", "Fresh-Start8"));
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.error().type, "CodeMismatchException");
    // The right code with a weak password is refused for the password. The code must survive both
    // this and the wrong guess, because the next call uses it successfully.
    const auto weak = run(client->confirmForgotPassword("pia@tesselon.example", code, "weak"));
    ASSERT_FALSE(weak.ok());
    EXPECT_EQ(weak.error().type, "InvalidPasswordException");
    ASSERT_TRUE(run(client->confirmForgotPassword("pia@tesselon.example", code, "Fresh-Start8")).ok());
    EXPECT_FALSE(run(client->signInWithSrp("pia@tesselon.example", kPassword)).ok());
    EXPECT_TRUE(run(client->signInWithSrp("pia@tesselon.example", "Fresh-Start8")).ok());
    // The new password meets the policy, so the spent code is the only thing left to refuse. Just
    // the failure is checked, not its type.
    const auto reused = run(client->confirmForgotPassword("pia@tesselon.example", code, "Other-Start9"));
    ASSERT_FALSE(reused.ok()) << "a code works once";
    const auto unknown = run(client->forgotPassword("ghost@tesselon.example"));
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().type, "UserNotFoundException");
}

TEST_F(UserPool, ThePreferredNameIsWrittenButThePublicIdIsNot) {
    makeAccount("tromo-hoop-0007", "rio@tesselon.example");
    const auto signIn = run(client->signInWithSrp("rio@tesselon.example", kPassword));
    ASSERT_TRUE(signIn.ok());
    const std::string access = signIn.value().tokens.AccessToken;
    ASSERT_TRUE(run(client->updateUserAttributes(access, {{"preferred_username", "RioFromDowntown"}})).ok());
    // Uses the token issued before the update, so the change must be visible without a new
    // sign-in.
    const auto user = run(client->getUser(access));
    ASSERT_TRUE(user.ok());
    bool found = false;
    for (const auto& a : user.value().UserAttributes)
        found = found || (a.Name == "preferred_username" && a.Value == "RioFromDowntown");
    EXPECT_TRUE(found);
    // The same token has just changed another attribute, so the refusal concerns this attribute
    // and not the session.
    const auto forbidden = run(client->updateUserAttributes(access, {{"custom:TromoID", "HVL-MINE0000"}}));
    ASSERT_FALSE(forbidden.ok());
    EXPECT_EQ(forbidden.error().type, "NotAuthorizedException");
}

TEST_F(UserPool, TheConfirmationLinkOfTheOutboxConfirmsTheAccount) {
    ASSERT_TRUE(run(client->signUp("tromo-hoop-0008", kPassword, {{"email", "lin@tesselon.example"}})).ok());
    const auto messages = module.deliveredMessages();
    ASSERT_FALSE(messages.empty());
    // This test made a single sign-up, so the last message is its confirmation.
    const std::string link = messages.back().link;
    ASSERT_TRUE(link.starts_with(server->baseUrl())) << link;
    httplib::Client raw(server->baseUrl());
    // The request takes a path, not a full address, so the base URL is cut off; the check above
    // makes sure that the link really begins with it.
    const auto confirmed = raw.Get(link.substr(server->baseUrl().size()));
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(confirmed->status, 200);
    // An unconfirmed account is refused at sign-in, so this success shows that opening the link
    // did confirm it.
    EXPECT_TRUE(run(client->signInWithSrp("lin@tesselon.example", kPassword)).ok());
}

TEST_F(UserPool, MalformedRequestsAreRefusedInTheServiceErrorShape) {
    struct Case {
        const char* what;
        std::string target, body, contentType, type;
    };
    // The first field only names the case in failure output; the last is the expected error type.
    // The rows run from broken envelope (JSON, target, content type) through missing or mistyped
    // members to well-formed requests with unacceptable values. The line break inside the last
    // body falls between two members, where JSON allows white space.
    const Case cases[] = {
        {"not JSON", "SignUp", "{nope", "application/x-amz-json-1.1", "SerializationException"},
        {"not an object", "SignUp", "[]", "application/x-amz-json-1.1", "SerializationException"},
        {"no target", "", "{}", "application/x-amz-json-1.1", "UnknownOperationException"},
        {"an unknown target", "AdminDeleteUser", "{}", "application/x-amz-json-1.1",
         "UnknownOperationException"},
        {"another content type", "SignUp", "{}", "text/plain", "SerializationException"},
        {"a member missing", "SignUp", R"({"ClientId":"tromo-dev-client","Password":"x"})",
         "application/x-amz-json-1.1", "InvalidParameterException"},
        {"a member of the wrong kind", "SignUp",
         R"({"ClientId":"tromo-dev-client","Username":5,"Password":"x"})", "application/x-amz-json-1.1",
         "SerializationException"},
        {"another app client", "ForgotPassword", R"({"ClientId":"other","Username":"a"})",
         "application/x-amz-json-1.1", "ResourceNotFoundException"},
        {"an SRP_A of zero", "InitiateAuth",
         R"({"ClientId":"tromo-dev-client","AuthFlow":"USER_SRP_AUTH","AuthParameters":{"USERNAME":"a","SRP_A":"0"}})",
         "application/x-amz-json-1.1", "InvalidParameterException"},
        {"an unknown flow", "InitiateAuth",
         R"({"ClientId":"tromo-dev-client","AuthFlow":"USER_PASSWORD_AUTH","AuthParameters":{}})",
         "application/x-amz-json-1.1", "InvalidParameterException"},
        {"a forged access token", "GetUser", R"({"AccessToken":"a.b.c"})", "application/x-amz-json-1.1",
         "NotAuthorizedException"},
        {"an access token whose header's alg is a number", "GetUser",
         json{{"AccessToken", TokenSigner::base64Url(R"({"alg":1,"kid":"k"})") + "." +
                                  TokenSigner::base64Url(R"({"token_use":"access"})") + ".c2ln"}}
             .dump(),
         "application/x-amz-json-1.1", "NotAuthorizedException"},
        {"an answer to no challenge", "RespondToAuthChallenge",
         R"({"ClientId":"tromo-dev-client","ChallengeName":"PASSWORD_VERIFIER","ChallengeResponses":{"USERNAME":"a",
             "PASSWORD_CLAIM_SECRET_BLOCK":"AAAA","TIMESTAMP":"Tue Dec 22 21:05:07 UTC 2026","PASSWORD_CLAIM_SIGNATURE":"x"}})",
         "application/x-amz-json-1.1", "NotAuthorizedException"},
    };
    for (const Case& c : cases) {
        const auto reply = post(c.target, c.body, c.contentType);
        ASSERT_TRUE(reply) << c.what;
        EXPECT_EQ(reply->status, 400) << c.what;
        // With exceptions switched off, a reply that is not JSON gives a discarded value, so the
        // next check fails with the case's name instead of the test ending in a throw.
        const json body = json::parse(reply->body, nullptr, false);
        ASSERT_TRUE(body.is_object()) << c.what;
        EXPECT_EQ(body["__type"], c.type) << c.what;
        EXPECT_TRUE(body["message"].is_string() && !body["message"].get<std::string>().empty()) << c.what;
        // The header repeats the type with a colon after it, for example
        // "SerializationException:", while the body has it without.
        EXPECT_EQ(reply->get_header_value("x-amzn-ErrorType"), c.type + ":") << c.what;
    }
}

TEST_F(UserPool, AClaimCannotBeReplayed) {
    makeAccount("tromo-hoop-0009", "eve@tesselon.example");
    // The SRP computation uses the pool's name without the region, so "TromoDev" and not
    // "us-east-1_TromoDev".
    SrpClient srpClient("TromoDev");
    const auto challenge = post(
        "InitiateAuth",
        json{{"ClientId", "tromo-dev-client"},
             {"AuthFlow", "USER_SRP_AUTH"},
             {"AuthParameters", {{"USERNAME", "eve@tesselon.example"}, {"SRP_A", srpClient.largeAHex()}}}}
            .dump());
    ASSERT_TRUE(challenge);
    const json parameters = json::parse(challenge->body)["ChallengeParameters"];
    std::string error;
    // Taken from the real clock, which matches the module's clock here because this test leaves
    // clockOffset at zero.
    const std::string stamp = srp::timestamp(std::chrono::system_clock::now());
    // The claim is made for the user id from the challenge, not for the e-mail address typed at
    // sign-in, because the id is part of what is signed.
    const auto claim = srpClient.passwordClaim(
        parameters["USER_ID_FOR_SRP"].get<std::string>(), kPassword, parameters["SRP_B"].get<std::string>(),
        parameters["SALT"].get<std::string>(), parameters["SECRET_BLOCK"].get<std::string>(), stamp, error);
    ASSERT_TRUE(claim) << error;
    // Built once and sent twice, so both requests are identical byte for byte.
    const std::string answer = json{{"ClientId", "tromo-dev-client"},
                                    {"ChallengeName", "PASSWORD_VERIFIER"},
                                    {"ChallengeResponses",
                                     {{"USERNAME", parameters["USER_ID_FOR_SRP"]},
                                      {"PASSWORD_CLAIM_SECRET_BLOCK", claim->secretBlock},
                                      {"TIMESTAMP", claim->timestamp},
                                      {"PASSWORD_CLAIM_SIGNATURE", claim->signature}}}}
                                   .dump();
    // The first answer must succeed: it proves the claim correct, which leaves its reuse as the
    // reason for the second refusal.
    const auto first = post("RespondToAuthChallenge", answer);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200) << first->body;
    const auto second = post("RespondToAuthChallenge", answer);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 400);
    EXPECT_EQ(json::parse(second->body)["__type"], "NotAuthorizedException");
}

TEST_F(UserPool, SettingsPointTheAppAtThisPool) {
    const json settings = server->settings();
    // The trailing slash is part of the expected value, and it is the path to which post() sends
    // its raw requests.
    EXPECT_EQ(settings["userPoolEndpoint"], server->baseUrl() + "/userpool/");
    EXPECT_EQ(settings["userPoolRegion"], "us-east-1");
    EXPECT_EQ(settings["userPoolId"], "us-east-1_TromoDev");
    EXPECT_EQ(settings["userPoolClientId"], "tromo-dev-client");
}
