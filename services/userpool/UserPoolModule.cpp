/*
 * Answers a local imitation of the AWSCognitoIdentityProviderService JSON protocol over HTTP,
 * covering sign-up, confirmation, SRP sign-in, token refresh, password reset and sign-out. A POST
 * passes from the route set up in mount() to handle(), which checks its form and hands the parsed
 * body to State::dispatch(); the operation there returns either JSON or a Failure, and handle()
 * turns that into a status and a body. The operations share one State, and the module's public
 * methods lock mutex_ before touching it. mount() has to run first, because it opens the store and
 * the signing key and sets the ready flag. Sign-in takes two requests joined by a one-time secret
 * block and ends in a stored session, whose id travels in the tokens so that a later revocation
 * takes effect before they expire.
 */
#include "services/userpool/UserPoolModule.h"

#include "platform/engine/Log.h"
#include "platform/userpool/SrpMath.h"
#include "services/userpool/SrpVerifier.h"
#include "services/userpool/TokenSigner.h"
#include "services/userpool/UserPoolDatabase.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <httplib.h>
#include <openssl/rand.h>
#include <unistd.h>
#include <variant>

namespace tromo::devstack {

using platform::Log;
using json = nlohmann::json;
using Clock = std::chrono::system_clock;
namespace srp = platform::srp;

namespace {

// The X-Amz-Target header must begin with this text, and what follows it is the operation name, so
// the prefix plus "SignUp" selects signUp(). The trailing dot belongs to the prefix.
constexpr std::string_view kTargetPrefix = "AWSCognitoIdentityProviderService.";
// In bytes, 65536 in all. A body of exactly this size still passes; handle() compares before it
// parses, so a larger one costs no parsing.
constexpr std::size_t kMaxBody = 64 * 1024;
// The limit for one text member, counted in bytes and not in characters; readText applies it.
constexpr std::size_t kMaxText = 4096;
// Bounds the memory held by challenges, since startSrp adds an entry before the caller has proved
// a password.
constexpr std::size_t kMaxPendingChallenges = 1024;
constexpr auto kChallengeLifetime = std::chrono::minutes(5);
// The purpose is part of the key under which a code is stored, so a confirmation code and a reset
// code of one account exist side by side, and sending one leaves the other alone.
constexpr const char* kConfirmPurpose = "confirm-sign-up";
constexpr const char* kResetPurpose = "reset-password";

// A refusal in the service's words: its exception name and message.
struct Failure {
    // Goes out twice: as "__type" in the reply body and, with a colon after it, in the
    // x-amzn-ErrorType header.
    std::string type;
    std::string message;
    // Refusals use 400 unless they say otherwise; the exceptions are 500 for a store or setup
    // problem and 403 for a caller that is not served.
    int status = 400;
};
using Outcome = std::variant<json, Failure>;

Failure invalidParameter(std::string message) {
    return {"InvalidParameterException", std::move(message)};
}
Failure notAuthorized(std::string message) {
    return {"NotAuthorizedException", std::move(message)};
}

// Ends the process when the generator fails instead of returning the zero-filled buffer. Codes,
// session ids, refresh tokens and secret blocks are all built on these bytes, so a predictable
// result must not reach a caller.
std::string randomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
        Log::error("userpool: the secure random generator failed");
        std::abort();
    }
    return bytes;
}

// Makes a random (version 4) UUID: 16 bytes become 32 hex digits, cut into groups of 8, 4, 4, 4
// and 12.
std::string newUuid() {
    std::string b = randomBytes(16);
    // The high half of byte 6 holds the version and the top two bits of byte 8 the variant. A
    // random 0xFF becomes 0x4F in byte 6 and 0xBF in byte 8, which leaves 122 random bits.
    b[6] = static_cast<char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<char>((b[8] & 0x3F) | 0x80);
    const std::string hex = srp::bytesToHex(srp::Bytes(b.begin(), b.end()));
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) +
           "-" + hex.substr(20);
}

// n characters drawn uniformly from the alphabet.
std::string randomFrom(std::string_view alphabet, std::size_t n) {
    std::string out;
    while (out.size() < n) {
        // For the ten digits 256 % 10 is 6, so bytes from 250 up are dropped and each digit keeps
        // 25 byte values. For an alphabet of 32 the remainder is 0 and nothing is dropped. Dropped
        // bytes can leave a batch short, in which case the outer loop draws another n bytes.
        for (unsigned char c : randomBytes(n)) {
            // Rejection keeps the draw uniform when 256 is not a multiple of the alphabet's size.
            if (c >= 256 - 256 % alphabet.size())
                continue;
            out += alphabet[c % alphabet.size()];
            if (out.size() == n)
                break;
        }
    }
    return out;
}

// The code is a text, not a number, so leading zeros survive: "004217" is a valid code and must be
// compared with its zeros.
std::string newCode() {
    return randomFrom("0123456789", 6);
}
// Public collector ids: easy to read aloud, so without 0/O and 1/I.
std::string newTromoId() {
    // The alphabet has 32 characters, so eight of them give 2^40 different ids. signUp still
    // handles a clash by drawing again.
    return "HVL-" + randomFrom("ABCDEFGHJKLMNPQRSTUVWXYZ23456789", 8);
}

std::string sha256Hex(std::string_view text) {
    return srp::bytesToHex(srp::sha256(text));
}
// Mixing in the user name gives two accounts different digests for the same six digits. sendCode
// and useCode must both pass the account's stored user name, not the text the user typed, which
// may be an e-mail address.
std::string codeHash(std::string_view username, std::string_view code) {
    return sha256Hex(std::string(username) + ":" + std::string(code));
}

// Escapes each byte outside the unreserved URL characters, so a UTF-8 "é" becomes "%C3%A9" and a
// plus sign "%2B", which a query parser would otherwise read as a blank. Taking the bytes as
// unsigned char keeps both isalnum and the index from the shift in range.
std::string percentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

// "t***@e***": enough for the user to recognise the address.
std::string maskEmail(std::string_view email) {
    const std::size_t at = email.find('@');
    // Both letters shown must exist, so an address with nothing before or after the '@' is masked
    // completely.
    if (at == std::string_view::npos || at == 0 || at + 1 >= email.size())
        return "***";
    return std::string(1, email[0]) + "***@" + std::string(1, email[at + 1]) + "***";
}

bool validEmail(std::string_view email) {
    const std::size_t at = email.find('@');
    if (at == std::string_view::npos || at == 0 || email.find('@', at + 1) != std::string_view::npos)
        return false;
    const std::string_view domain = email.substr(at + 1);
    const std::size_t dot = domain.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 >= domain.size())
        return false;
    for (unsigned char c : email) {
        if (c <= ' ' || c == 0x7F)
            return false;
    }
    return true;
}

// User names hold no blanks or control characters.
bool validUsername(std::string_view name) {
    // The limit is 128 bytes, so names with non-ASCII letters reach it sooner. An '@' is not
    // refused here; signUp does that before it calls this.
    if (name.empty() || name.size() > 128)
        return false;
    for (unsigned char c : name) {
        if (c <= ' ' || c == 0x7F)
            return false;
    }
    return true;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). "é" is the two bytes C3 A9
// and counts once, so the password length limits are in characters.
std::size_t codePoints(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// The pool's password policy: at least 8 characters, a number, a symbol, an upper-case and a lower-case
// letter, checked in this order. None when the password passes.
std::optional<Failure> checkPassword(std::string_view password) {
    // The last symbol is a blank, so a blank inside a password satisfies the symbol rule; one at
    // either end is refused before that rule is reached.
    static constexpr std::string_view kSymbols = "^$*.[]{}()?\"!@#%&/\\,><':;|_~`=+- ";
    // Tests single bytes. The letter and digit rules compare ASCII ranges, so an "É" adds to the
    // length but does not count as an upper-case letter.
    auto has = [&](auto test) {
        for (unsigned char c : password) {
            if (test(c))
                return true;
        }
        return false;
    };
    const auto policy = [](const char* rule) {
        return Failure{"InvalidPasswordException",
                       std::string("Password did not conform with policy: ") + rule};
    };
    // These first two checks come before the policy and fail as InvalidParameterException, not as
    // InvalidPasswordException. After them the first broken rule is the one reported: "abcdefgh"
    // is long enough and fails for its missing digit, and "Abcdef1!" passes with exactly 8
    // characters.
    if (codePoints(password) > 256)
        return invalidParameter("Password must have length less than or equal to 256");
    if (!password.empty() && (password.front() == ' ' || password.back() == ' '))
        return invalidParameter("Password must not begin or end with a blank");
    if (codePoints(password) < 8)
        return policy("Password not long enough");
    if (!has([](unsigned char c) { return c >= '0' && c <= '9'; }))
        return policy("Password must have numeric characters");
    if (!has([](unsigned char c) { return kSymbols.find(static_cast<char>(c)) != std::string_view::npos; }))
        return policy("Password must have symbol characters");
    if (!has([](unsigned char c) { return c >= 'A' && c <= 'Z'; }))
        return policy("Password must have uppercase characters");
    if (!has([](unsigned char c) { return c >= 'a' && c <= 'z'; }))
        return policy("Password must have lowercase characters");
    return std::nullopt;
}

// The validation messages spell members with a small first letter, so "ClientId" is reported as
// 'clientId'.
std::string lowerFirst(std::string name) {
    if (!name.empty() && name[0] >= 'A' && name[0] <= 'Z')
        name[0] = static_cast<char>(name[0] - 'A' + 'a');
    return name;
}

// Reads a text member of a request. A missing or null one fails a required read in the service's
// validation form; a member of another kind fails as a serialization error.
std::optional<Failure> readText(const json& body, const char* member, std::string& out,
                                bool required = true) {
    const auto it = body.find(member);
    if (it == body.end() || it->is_null()) {
        // An optional member that is missing leaves `out` as the caller set it, so callers start
        // with an empty string.
        if (!required)
            return std::nullopt;
        return invalidParameter("1 validation error detected: Value null at '" + lowerFirst(member) +
                                "' failed to satisfy constraint: Member must not be null");
    }
    if (!it->is_string())
        return Failure{"SerializationException", std::string("Member ") + member + " must be a text"};
    out = it->get<std::string>();
    // Compares bytes, and applies to optional members too.
    if (out.size() > kMaxText)
        return invalidParameter(
            "1 validation error detected: Value at '" + lowerFirst(member) +
            "' failed to satisfy constraint: Member must have length less than or equal to " +
            std::to_string(kMaxText));
    // An empty text fails only a required read. An optional member may be present and empty, which
    // is how readAttributes lets an attribute carry an empty value.
    if (required && out.empty())
        return invalidParameter(
            "1 validation error detected: Value at '" + lowerFirst(member) +
            "' failed to satisfy constraint: Member must have length greater than or equal to 1");
    return std::nullopt;
}

// The Name/Value pairs of a UserAttributes member.
std::optional<Failure> readAttributes(const json& body, std::vector<std::pair<std::string, std::string>>& out,
                                      bool required) {
    const auto it = body.find("UserAttributes");
    if (it == body.end() || it->is_null()) {
        if (!required)
            return std::nullopt;
        return invalidParameter(
            "1 validation error detected: Value null at 'userAttributes' failed to satisfy "
            "constraint: Member must not be null");
    }
    // A list of more than 50 entries is refused with the same error as a member that is no list;
    // exactly 50 still pass.
    if (!it->is_array() || it->size() > 50)
        return Failure{"SerializationException", "UserAttributes must be a list"};
    for (const json& attribute : *it) {
        if (!attribute.is_object())
            return Failure{"SerializationException", "Each user attribute must be an object"};
        std::string name, value;
        if (auto failure = readText(attribute, "Name", name))
            return failure;
        if (auto failure = readText(attribute, "Value", value, false))
            return failure;
        // Keeps the order and any repeated names, so the caller decides what a duplicate means. On
        // a failure `out` can already hold the earlier pairs; the callers return at once and drop
        // them.
        out.emplace_back(std::move(name), std::move(value));
    }
    return std::nullopt;
}

// Compares the peer address as text. The last form is how an IPv4 loopback client appears on an
// IPv6 socket that also accepts IPv4.
bool fromLoopback(const std::string& address) {
    return address == "127.0.0.1" || address == "::1" || address == "::ffff:127.0.0.1";
}

} // namespace

// What the module keeps between requests, together with the operations on it. None of these
// methods takes the lock: the UserPoolModule method or route that calls them must hold mutex_,
// which also lets the operations call one another freely.
struct UserPoolModule::State {
    // Borrowed from the module, whose constructor sets it to its own options_. It has to be set
    // before another method runs, since even now() reads it.
    const Options* options = nullptr;
    UserPoolDatabase db;
    // Null until mount() creates it. The operations use it without a check because handle() and
    // verifyIdToken() turn requests away while `ready` is false.
    std::unique_ptr<TokenSigner> signer;
    std::filesystem::path outbox;
    // The latest messages, oldest first, with their codes in clear; the database holds digests
    // only.
    std::vector<Message> delivered;
    std::string baseUrl;
    // True once both the database and the signing key are usable.
    bool ready = false;
    // Time spent inside handle(), summed over the requests.
    std::chrono::nanoseconds handling{0};

    // What the first sign-in request must leave behind for the second: the account, the client's
    // public value as it was sent, and the server's half of the SRP exchange.
    struct Pending {
        // The stored user name, even when the client began with an e-mail address.
        std::string username;
        std::string largeA;
        SrpVerifier verifier;
        Clock::time_point expires;
    };
    // Keyed by the base64 secret block that the client sends back. It lives in memory only, so a
    // restart ends the sign-ins that are halfway through.
    std::map<std::string, Pending, std::less<>> pending;

    // Codes, challenges, sessions and tokens all expire by this clock, which the options may
    // replace. handle() measures its own duration with a steady clock instead.
    Clock::time_point now() const { return options->clock ? options->clock() : Clock::now(); }
    // Whole seconds. The expiry checks compare with <=, so something that expires at second 1000
    // is already refused at second 1000.
    std::int64_t epoch() const {
        return std::chrono::duration_cast<std::chrono::seconds>(now().time_since_epoch()).count();
    }
    // signUp and confirmForgotPassword build the password verifier with this name and
    // respondToAuthChallenge checks the claim with it, so the three must keep using the same one.
    std::string poolName() const { return srp::poolNameOf(options->poolId); }
    // Becomes the "iss" claim. Adding "/.well-known/jwks.json" gives the path of the key route in
    // mount(), so the two must change together, and deliver() relies on the pool id being the last
    // part.
    std::string issuer() const {
        return (baseUrl.empty() ? std::string("http://127.0.0.1") : baseUrl) + "/userpool/" + options->poolId;
    }

    // The user name is tried first, and the address only for text with an '@'. signUp refuses user
    // names with an '@', so one input cannot mean one account by name and another by address.
    std::optional<UserPoolAccount> find(std::string_view nameOrEmail) const {
        if (auto account = db.byUsername(nameOrEmail))
            return account;
        if (nameOrEmail.find('@') != std::string_view::npos)
            return db.byEmail(nameOrEmail);
        return std::nullopt;
    }

    // The first step of the operations that carry no access token. Those that do carry one compare
    // its client_id claim in accessTokenAccount instead.
    std::optional<Failure> checkClient(const json& body) const {
        std::string clientId;
        if (auto failure = readText(body, "ClientId", clientId))
            return failure;
        if (clientId != options->clientId)
            return Failure{"ResourceNotFoundException", "User pool client " + clientId + " does not exist."};
        return std::nullopt;
    }

    // Records the message in memory and, when there is a data directory, appends it to the outbox
    // as one JSON line. A failed write is logged and nothing more: the code stays valid and can
    // still be read from deliveredMessages().
    void deliver(const UserPoolAccount& account, const char* purpose, const std::string& code) {
        Message message{account.email, account.username, purpose, code, {}};
        // The issuer ends in the pool id, so cutting that many characters leaves ".../userpool/",
        // to which the confirmUser route is added. The code is digits only and needs no escaping.
        // Reset messages keep an empty link.
        if (std::string_view(purpose) == kConfirmPurpose)
            message.link = issuer().substr(0, issuer().size() - options->poolId.size()) +
                           "confirmUser?client_id=" + percentEncode(options->clientId) +
                           "&user_name=" + percentEncode(account.username) + "&confirmation_code=" + code;
        delivered.push_back(message);
        // Keeps the latest 200; the 201st message pushes out the oldest.
        if (delivered.size() > 200)
            delivered.erase(delivered.begin());
        if (outbox.empty())
            return;
        const json line = {{"time", srp::timestamp(now())}, {"to", message.to},
                           {"username", message.username},  {"purpose", message.purpose},
                           {"code", message.code},          {"link", message.link}};
        const std::string text = line.dump() + "\n";
        // The file holds codes in clear, so it is created readable and writable for its owner
        // only. O_NOFOLLOW makes the open fail when the last path component is a symbolic link,
        // and O_APPEND puts each line at the end.
        const int fd = ::open(outbox.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
        // A write that stores fewer bytes than the whole line counts as a failure too.
        if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            Log::error("userpool: cannot write the outbox " + outbox.string() + ": " + std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
    }

    // Makes and delivers a code for the purpose, replacing an earlier one.
    void sendCode(const UserPoolAccount& account, const char* purpose, int hours) {
        // The clear code exists here and in the message, while the store receives its digest. The
        // attempt count starts again at 0, so a new code also lifts the block left by too many
        // wrong tries. With 24 hours the expiry lies 86400 seconds ahead.
        const std::string code = newCode();
        db.putCode(account.username, purpose, {codeHash(account.username, code), epoch() + hours * 3600, 0});
        deliver(account, purpose, code);
    }

    // Checks a code and uses it up on success. A caller should have finished its other checks on
    // the request first, because a code that matched is gone even if a later step fails.
    std::optional<Failure> useCode(const UserPoolAccount& account, const char* purpose,
                                   const std::string& code) {
        const auto stored = db.code(account.username, purpose);
        if (!stored)
            return Failure{"ExpiredCodeException", "Invalid code provided, please request a code again."};
        // Tested before the code itself, so at the limit even the right code is refused. With
        // codeAttempts at 3, three wrong tries raise the count from 0 to 3 and the fourth call
        // stops here until a new code is sent.
        if (stored->attempts >= options->codeAttempts)
            return Failure{"LimitExceededException", "Attempt limit exceeded, please try after some time."};
        if (stored->expires <= epoch()) {
            db.deleteCode(account.username, purpose);
            return Failure{"ExpiredCodeException", "Invalid code provided, please request a code again."};
        }
        if (stored->codeHash != codeHash(account.username, code)) {
            // Only a mismatch counts as an attempt; the code stays stored so that the user can try
            // again.
            db.countAttempt(account.username, purpose);
            return Failure{"CodeMismatchException", "Invalid verification code provided, please try again."};
        }
        db.deleteCode(account.username, purpose);
        return std::nullopt;
    }

    // The operations that return this ask for no access token, so the caller sees a masked address
    // and not the full one.
    json deliveryDetails(const UserPoolAccount& account) const {
        return {{"AttributeName", "email"},
                {"DeliveryMedium", "EMAIL"},
                {"Destination", maskEmail(account.email)}};
    }

    // Id and access tokens for the session; with `refreshToken` set, a new session with that token.
    json issueTokens(const UserPoolAccount& account, const std::string& originId, std::int64_t authTime,
                     const std::string* refreshToken) {
        // Read once, so that both tokens carry the same issue time. With iat 1000 and
        // idTokenSeconds 3600 the id token ends at 4600.
        const std::int64_t iat = epoch();
        // "origin_jti" is the session's id and ties both tokens to its row, where a revocation is
        // looked up. "email_verified" can be a constant because newSession is reached by confirmed
        // accounts only and refresh needs such a session. "auth_time" stays the time of the
        // sign-in when tokens are refreshed.
        json id = {{"sub", account.sub},
                   {"email_verified", true},
                   {"iss", issuer()},
                   {"cognito:username", account.username},
                   {"origin_jti", originId},
                   {"aud", options->clientId},
                   {"event_id", newUuid()},
                   {"token_use", "id"},
                   {"auth_time", authTime},
                   {"exp", iat + options->idTokenSeconds},
                   {"iat", iat},
                   {"jti", newUuid()},
                   {"email", account.email},
                   {"custom:TromoID", account.tromoId}};
        if (!account.preferredUsername.empty())
            id["preferred_username"] = account.preferredUsername;
        // The access token names the client in "client_id", where the id token uses "aud".
        // "token_use" keeps the two apart, since the same signer signs both; the checks on
        // incoming tokens depend on it.
        const json access = {{"sub", account.sub},
                             {"iss", issuer()},
                             {"client_id", options->clientId},
                             {"origin_jti", originId},
                             {"event_id", newUuid()},
                             {"token_use", "access"},
                             {"scope", "aws.cognito.signin.user.admin"},
                             {"auth_time", authTime},
                             {"exp", iat + options->accessTokenSeconds},
                             {"iat", iat},
                             {"jti", newUuid()},
                             {"username", account.username}};
        json result = {{"AccessToken", signer->sign(access)},
                       {"ExpiresIn", options->accessTokenSeconds},
                       {"IdToken", signer->sign(id)},
                       {"TokenType", "Bearer"}};
        // Null on a refresh, where the client goes on using the token it has.
        if (refreshToken)
            result["RefreshToken"] = *refreshToken;
        return result;
    }

    // Stores the session and then issues its first tokens. The row must exist first, because
    // tokens whose origin id is not in the store are refused.
    Outcome newSession(const UserPoolAccount& account) {
        const std::string originId = newUuid();
        // 48 random bytes, which are 64 base64url characters. The client receives the token itself
        // and the store only its digest, so a lost token cannot be read back.
        const std::string refreshToken = TokenSigner::base64Url(randomBytes(48));
        const std::int64_t authTime = epoch();
        // The end of the session is fixed at sign-in and a refresh does not move it: 30 days are
        // 2592000 seconds after authTime. The conversion to 64 bits comes before the
        // multiplication, so the product is not computed as an int.
        if (!db.putSession({originId, account.username,
                            authTime + std::int64_t{options->refreshTokenDays} * 86400, authTime, false},
                           sha256Hex(refreshToken)))
            return Failure{"InternalErrorException", "The session could not be stored.", 500};
        return json{{"AuthenticationResult", issueTokens(account, originId, authTime, &refreshToken)},
                    {"ChallengeParameters", json::object()}};
    }

    // The account that an access token stands for, after every check a protected operation needs.
    std::variant<UserPoolAccount, Failure> accessTokenAccount(const json& body) const {
        std::string token;
        if (auto failure = readText(body, "AccessToken", token))
            return *failure;
        const auto claims = signer->verify(token);
        // An id token from the same signer also passes verify(), so "token_use" has to be compared
        // as well. A missing text claim reads as empty and fails its comparison.
        if (!claims || claims->value("token_use", "") != "access" ||
            claims->value("client_id", "") != options->clientId || !(*claims)["exp"].is_number_integer())
            return notAuthorized("Invalid Access Token");
        if ((*claims)["exp"].get<std::int64_t>() <= epoch())
            return notAuthorized("Access Token has expired");
        // The signature cannot tell that a user has signed out, so the session row is read on each
        // call. This is what makes a global sign-out or disableUser() end access tokens that have
        // not yet expired.
        const auto session = db.session(claims->value("origin_jti", ""));
        if (!session || session->revoked)
            return notAuthorized("Access Token has been revoked");
        // The account is read from the store and not taken from the claims, so changes made since
        // the token was issued count at once.
        const auto account = db.byUsername(claims->value("username", ""));
        if (!account)
            return Failure{"UserNotFoundException", "User does not exist."};
        if (!account->enabled)
            return notAuthorized("User is disabled.");
        return *account;
    }

    // ---- The operations ----

    Outcome signUp(const json& body) {
        // The checks run from the request's form to the password rules to the store, and nothing
        // is written before insert(). A refused sign-up therefore leaves no account and sends no
        // code.
        if (auto failure = checkClient(body))
            return *failure;
        std::string username, password;
        if (auto failure = readText(body, "Username", username))
            return *failure;
        if (auto failure = readText(body, "Password", password))
            return *failure;
        std::vector<std::pair<std::string, std::string>> attributes;
        if (auto failure = readAttributes(body, attributes, false))
            return *failure;
        // find() takes text with an '@' for a possible address, so user names must not contain
        // one.
        if (username.find('@') != std::string::npos)
            return invalidParameter(
                "Username cannot be of email format, since user pool is configured for email alias.");
        if (!validUsername(username))
            return invalidParameter("Username does not satisfy the user name pattern");
        std::string email, preferred;
        // A repeated attribute overwrites the earlier value. "sub" and "custom:TromoID" are
        // assigned by the pool further down, so a client may not supply them.
        for (const auto& [name, value] : attributes) {
            if (name == "email")
                email = value;
            else if (name == "preferred_username")
                preferred = value;
            else if (name == "sub" || name == "custom:TromoID")
                return notAuthorized("A client attempted to write unauthorized attribute");
            else
                return invalidParameter("Attributes did not conform to the schema: " + name +
                                        ": Attribute does not exist in the schema.");
        }
        if (email.empty())
            return invalidParameter(
                "Attributes did not conform to the schema: email: The attribute is required");
        if (!validEmail(email))
            return invalidParameter("Invalid email address format.");
        if (auto failure = checkPassword(password))
            return *failure;
        if (db.byUsername(username))
            return Failure{"UsernameExistsException", "User already exists"};
        // Only a confirmed account reserves its address. Several unconfirmed accounts may share
        // one, and confirm() lets the first of them that is confirmed have it.
        if (db.confirmedEmailTaken(email, ""))
            return Failure{"UsernameExistsException", "An account with the given email already exists."};
        // The password itself is not stored; the account keeps the salt and the verifier, which
        // are made for this pool name and user name.
        const PasswordVerifier verifier = PasswordVerifier::make(poolName(), username, password);
        // Filled by position, so the values must follow the field order of UserPoolAccount; sub
        // and tromoId stay empty until the loop sets them.
        UserPoolAccount account{
            username, email, {}, {}, preferred, verifier.saltHex, verifier.verifierHex, false, true, epoch()};
        // The ids are random; a clash (unlikely as it is) just draws again.
        bool stored = false;
        // insert() returns a plain false for a taken user name, sub or public id. If the name
        // exists by now, new ids would not help and the loop ends with that error; otherwise both
        // ids are drawn again, up to five times in all.
        for (int attempt = 0; attempt < 5 && !stored; ++attempt) {
            account.sub = newUuid();
            account.tromoId = newTromoId();
            stored = db.insert(account);
            if (!stored && db.byUsername(username))
                return Failure{"UsernameExistsException", "User already exists"};
        }
        if (!stored)
            return Failure{"InternalErrorException", "The account could not be stored.", 500};
        sendCode(account, kConfirmPurpose, options->confirmationCodeHours);
        return json{{"UserConfirmed", false},
                    {"UserSub", account.sub},
                    {"CodeDeliveryDetails", deliveryDetails(account)}};
    }

    // Shared by the ConfirmSignUp operation and the link route, so both follow the same rules. The
    // account may be given by user name or by address.
    Outcome confirm(const std::string& username, const std::string& code) {
        const auto account = find(username);
        if (!account)
            return Failure{"UserNotFoundException", "Username/client id combination not found."};
        // Comes before the code, so following the same link twice reports the confirmed state and
        // not a missing code.
        if (account->confirmed)
            return notAuthorized("User cannot be confirmed. Current status is CONFIRMED");
        if (auto failure = useCode(*account, kConfirmPurpose, code))
            return *failure;
        // Checked again because another account with the same address may have been confirmed
        // since sign-up. If two accounts share one address, the second to confirm fails here; the
        // account's own name is left out of the search.
        if (db.confirmedEmailTaken(account->email, account->username))
            return Failure{"AliasExistsException", "An account with the given email already exists."};
        db.setConfirmed(account->username);
        return json::object();
    }

    Outcome confirmSignUp(const json& body) {
        if (auto failure = checkClient(body))
            return *failure;
        std::string username, code;
        if (auto failure = readText(body, "Username", username))
            return *failure;
        if (auto failure = readText(body, "ConfirmationCode", code))
            return *failure;
        return confirm(username, code);
    }

    Outcome resendConfirmationCode(const json& body) {
        if (auto failure = checkClient(body))
            return *failure;
        std::string username;
        if (auto failure = readText(body, "Username", username))
            return *failure;
        const auto account = find(username);
        if (!account)
            return Failure{"UserNotFoundException", "Username/client id combination not found."};
        if (account->confirmed)
            return invalidParameter("User is already confirmed.");
        sendCode(*account, kConfirmPurpose, options->confirmationCodeHours);
        return json{{"CodeDeliveryDetails", deliveryDetails(*account)}};
    }

    Outcome initiateAuth(const json& body) {
        if (auto failure = checkClient(body))
            return *failure;
        std::string flow;
        if (auto failure = readText(body, "AuthFlow", flow))
            return *failure;
        const auto parameters = body.find("AuthParameters");
        if (parameters == body.end() || !parameters->is_object())
            return invalidParameter("Missing required parameter AUTH_PARAMETERS");
        // This flow returns a challenge and no tokens; they come from respondToAuthChallenge. The
        // refresh flow returns tokens directly and is accepted under two names.
        if (flow == "USER_SRP_AUTH")
            return startSrp(*parameters);
        if (flow == "REFRESH_TOKEN_AUTH" || flow == "REFRESH_TOKEN")
            return refresh(*parameters);
        return invalidParameter("Auth flow not enabled for this client");
    }

    Outcome startSrp(const json& parameters) {
        std::string username, largeA;
        // The failure from readText is replaced, because parameters inside AuthParameters are
        // reported in a different wording from top-level members.
        if (auto failure = readText(parameters, "USERNAME", username))
            return invalidParameter("Missing required parameter USERNAME");
        if (auto failure = readText(parameters, "SRP_A", largeA))
            return invalidParameter("Missing required parameter SRP_A");
        const auto A = srp::BigNumber::fromHex(largeA);
        // A client value that is a multiple of N would make the shared secret zero whatever the
        // password is, so SRP requires the server to refuse it. Reducing modulo N catches 0, N, 2N
        // and so on.
        if (!A || srp::mod(*A, srp::N()).isZero())
            return invalidParameter("SRP_A is not a valid value");
        const auto account = find(username);
        if (!account)
            return Failure{"UserNotFoundException", "User does not exist."};
        // An unconfirmed account is not stopped here. It receives a challenge, and
        // respondToAuthChallenge reports its state once the password has been proved.
        if (!account->enabled)
            return notAuthorized("User is disabled.");
        auto verifier = SrpVerifier::start({account->saltHex, account->verifierHex});
        if (!verifier)
            return Failure{"InternalErrorException", "The account's password record is damaged.", 500};
        const std::string blockBytes = randomBytes(64);
        // 64 random bytes, 88 characters in base64. The text is both the key of the pending entry
        // and part of what the client signs.
        const std::string secretBlock = srp::base64Encode(srp::Bytes(blockBytes.begin(), blockBytes.end()));
        const auto now = this->now();
        // Expired entries go first, so a live challenge is dropped only when 1024 of them are
        // still open. The keys are random, so the first one in the map is an arbitrary challenge
        // and not the oldest.
        std::erase_if(pending, [&](const auto& entry) { return entry.second.expires <= now; });
        if (pending.size() >= kMaxPendingChallenges)
            pending.erase(pending.begin());
        // Has to be read before the next statement moves the verifier into the map.
        const std::string largeB = verifier->largeBHex();
        pending.emplace(secretBlock,
                        Pending{account->username, largeA, std::move(*verifier), now + kChallengeLifetime});
        // USER_ID_FOR_SRP is the stored user name. A client that signed in with an address must
        // compute its claim with this name and send it back as USERNAME, since the second step
        // compares the two.
        return json{{"ChallengeName", "PASSWORD_VERIFIER"},
                    {"ChallengeParameters",
                     {{"SALT", account->saltHex},
                      {"SECRET_BLOCK", secretBlock},
                      {"SRP_B", largeB},
                      {"USERNAME", account->username},
                      {"USER_ID_FOR_SRP", account->username}}}};
    }

    Outcome respondToAuthChallenge(const json& body) {
        if (auto failure = checkClient(body))
            return *failure;
        std::string challenge;
        if (auto failure = readText(body, "ChallengeName", challenge))
            return *failure;
        if (challenge != "PASSWORD_VERIFIER")
            return invalidParameter("Unsupported challenge name");
        const auto responses = body.find("ChallengeResponses");
        if (responses == body.end() || !responses->is_object())
            return invalidParameter("Missing required parameter CHALLENGE_RESPONSES");
        std::string username, secretBlock, timestamp, signature;
        // The chain stops at the first member that cannot be read, and one message covers all
        // four.
        if (readText(*responses, "USERNAME", username) ||
            readText(*responses, "PASSWORD_CLAIM_SECRET_BLOCK", secretBlock) ||
            readText(*responses, "TIMESTAMP", timestamp) ||
            readText(*responses, "PASSWORD_CLAIM_SIGNATURE", signature))
            return invalidParameter("Missing required parameter in CHALLENGE_RESPONSES");
        // A secret block answers one challenge only, so a claim can never be replayed.
        const auto it = pending.find(secretBlock);
        if (it == pending.end() || it->second.expires <= now())
            return notAuthorized("Invalid session for the user, session is expired.");
        // Taken out and erased before the remaining checks, so a wrong signature or a malformed
        // timestamp uses the challenge up as well and the client has to begin again with
        // InitiateAuth. It is moved out first because erasing destroys the entry.
        Pending challengeState = std::move(it->second);
        pending.erase(it);
        if (!srp::parseTimestamp(timestamp))
            return invalidParameter("TIMESTAMP format is wrong");
        const auto blockBytes = srp::base64Decode(secretBlock);
        // Read again, since the account may have changed in the minutes since the challenge was
        // made.
        const auto account = db.byUsername(challengeState.username);
        // The order matters: the block is dereferenced only after it is known to have decoded. The
        // different causes share one message, so the reply does not tell which of them applied.
        if (!account || username != challengeState.username || !blockBytes ||
            !challengeState.verifier.checkClaim(challengeState.largeA, poolName(), username, *blockBytes,
                                                timestamp, signature))
            return notAuthorized("Incorrect username or password.");
        // Repeats the test of startSrp for an account that was disabled between the two steps.
        if (!account->enabled)
            return notAuthorized("User is disabled.");
        if (!account->confirmed)
            return Failure{"UserNotConfirmedException", "User is not confirmed."};
        return newSession(*account);
    }

    Outcome refresh(const json& parameters) {
        std::string token;
        if (readText(parameters, "REFRESH_TOKEN", token))
            return invalidParameter("Missing required parameter REFRESH_TOKEN");
        // The store knows refresh tokens by digest, so the lookup hashes what the client sent.
        const auto session = db.sessionByRefreshHash(sha256Hex(token));
        if (!session)
            return notAuthorized("Invalid Refresh Token");
        if (session->revoked)
            return notAuthorized("Refresh Token has been revoked");
        if (session->expires <= epoch())
            return notAuthorized("Refresh Token has expired");
        const auto account = db.byUsername(session->username);
        if (!account)
            return notAuthorized("Invalid Refresh Token");
        // Tests the account as well as the session, so a disabled user gets no new tokens.
        if (!account->enabled)
            return notAuthorized("User is disabled.");
        // No new refresh token: the one given stays valid until it expires or is revoked.
        return json{
            {"AuthenticationResult", issueTokens(*account, session->originId, session->authTime, nullptr)},
            {"ChallengeParameters", json::object()}};
    }

    Outcome getUser(const json& body) {
        auto checked = accessTokenAccount(body);
        if (auto* failure = std::get_if<Failure>(&checked))
            return *failure;
        const auto& account = std::get<UserPoolAccount>(checked);
        // json::array keeps the outer list a list, while each inner pair list whose first elements
        // are texts becomes an object with Name and Value. Values are texts, which is why "true"
        // is quoted here but is a boolean in the id token.
        json attributes = json::array({{{"Name", "sub"}, {"Value", account.sub}},
                                       {{"Name", "email_verified"}, {"Value", "true"}},
                                       {{"Name", "custom:TromoID"}, {"Value", account.tromoId}}});
        if (!account.preferredUsername.empty())
            attributes.push_back({{"Name", "preferred_username"}, {"Value", account.preferredUsername}});
        attributes.push_back({{"Name", "email"}, {"Value", account.email}});
        return json{{"Username", account.username}, {"UserAttributes", attributes}};
    }

    Outcome updateUserAttributes(const json& body) {
        auto checked = accessTokenAccount(body);
        if (auto* failure = std::get_if<Failure>(&checked))
            return *failure;
        const auto& account = std::get<UserPoolAccount>(checked);
        std::vector<std::pair<std::string, std::string>> attributes;
        if (auto failure = readAttributes(body, attributes, true))
            return *failure;
        // The names are all checked before the second loop writes, so a request with one forbidden
        // attribute changes nothing.
        for (const auto& [name, value] : attributes) {
            if (name == "sub" || name == "custom:TromoID" || name == "email_verified")
                return notAuthorized("A client attempted to write unauthorized attribute");
            if (name == "email")
                return invalidParameter("The local user pool does not change e-mail addresses.");
            if (name != "preferred_username")
                return invalidParameter("Attributes did not conform to the schema: " + name +
                                        ": Attribute does not exist in the schema.");
        }
        // Only preferred_username can be left at this point, and the last of several values stays.
        // An empty value makes getUser and issueTokens leave the attribute out.
        for (const auto& [name, value] : attributes)
            db.setPreferredUsername(account.username, value);
        return json{{"CodeDeliveryDetailsList", json::array()}};
    }

    Outcome forgotPassword(const json& body) {
        if (auto failure = checkClient(body))
            return *failure;
        std::string username;
        if (auto failure = readText(body, "Username", username))
            return *failure;
        const auto account = find(username);
        if (!account)
            return Failure{"UserNotFoundException", "Username/client id combination not found."};
        if (!account->enabled)
            return notAuthorized("User is disabled.");
        // A reset code goes only to an address whose owner has already proved it with a
        // confirmation code.
        if (!account->confirmed)
            return invalidParameter("Cannot reset password for the user as there is no registered/verified "
                                    "email or phone_number");
        sendCode(*account, kResetPurpose, options->resetCodeHours);
        return json{{"CodeDeliveryDetails", deliveryDetails(*account)}};
    }

    Outcome confirmForgotPassword(const json& body) {
        if (auto failure = checkClient(body))
            return *failure;
        std::string username, code, password;
        if (auto failure = readText(body, "Username", username))
            return *failure;
        if (auto failure = readText(body, "ConfirmationCode", code))
            return *failure;
        if (auto failure = readText(body, "Password", password))
            return *failure;
        const auto account = find(username);
        if (!account)
            return Failure{"UserNotFoundException", "Username/client id combination not found."};
        if (!account->enabled)
            return notAuthorized("User is disabled.");
        // Comes before useCode, which deletes a matching code. A password that breaks the policy
        // can then be corrected and sent again with the same code.
        if (auto failure = checkPassword(password))
            return *failure;
        if (auto failure = useCode(*account, kResetPurpose, code))
            return *failure;
        // Uses the stored name, because the request may have named the account by its address and
        // sign-in computes the claim with the user name.
        const PasswordVerifier verifier = PasswordVerifier::make(poolName(), account->username, password);
        db.setPassword(account->username, verifier.saltHex, verifier.verifierHex);
        return json::object();
    }

    Outcome globalSignOut(const json& body) {
        auto checked = accessTokenAccount(body);
        if (auto* failure = std::get_if<Failure>(&checked))
            return *failure;
        // Works by user name and not by session, so it also ends the session whose token made this
        // call.
        db.revokeSessions(std::get<UserPoolAccount>(checked).username);
        return json::object();
    }

    // Operation names must match exactly, including their case. The caller has already made sure
    // that the body is a JSON object, which the operations rely on when they look up members.
    Outcome dispatch(std::string_view operation, const json& body) {
        if (operation == "SignUp")
            return signUp(body);
        if (operation == "ConfirmSignUp")
            return confirmSignUp(body);
        if (operation == "ResendConfirmationCode")
            return resendConfirmationCode(body);
        if (operation == "InitiateAuth")
            return initiateAuth(body);
        if (operation == "RespondToAuthChallenge")
            return respondToAuthChallenge(body);
        if (operation == "GetUser")
            return getUser(body);
        if (operation == "UpdateUserAttributes")
            return updateUserAttributes(body);
        if (operation == "ForgotPassword")
            return forgotPassword(body);
        if (operation == "ConfirmForgotPassword")
            return confirmForgotPassword(body);
        if (operation == "GlobalSignOut")
            return globalSignOut(body);
        return Failure{"UnknownOperationException", "The operation is not supported by the local user pool."};
    }
};

namespace {
std::pair<int, json> errorReply(const Failure& failure) {
    return {failure.status, json{{"__type", failure.type}, {"message", failure.message}}};
}
} // namespace

UserPoolModule::UserPoolModule() : UserPoolModule(Options{}) {}

// The pointer must be taken from the member options_, not from the parameter, which has been moved
// from and ends with the constructor.
UserPoolModule::UserPoolModule(Options options)
    : state_(std::make_unique<State>()), options_(std::move(options)) {
    state_->options = &options_;
}

// Defined here because State is complete only in this file, and destroying the unique_ptr needs
// the complete type.
UserPoolModule::~UserPoolModule() = default;

// Opens the store and the key under the lock, then registers the routes. The routes are registered
// even when that fails, so clients receive an error reply and not a missing page.
void UserPoolModule::mount(httplib::Server& server, const DevstackContext& context) {
    {
        std::lock_guard lock(mutex_);
        State& s = *state_;
        s.baseUrl = context.baseUrl;
        const bool onDisk = !context.dataDir.empty();
        if (onDisk) {
            std::error_code ec;
            // The error code is not read: if the directory cannot be made, opening the database
            // inside it is what fails, and that clears `ready`.
            std::filesystem::create_directories(context.dataDir, ec);
            s.outbox = context.dataDir / "userpool-outbox.jsonl";
        }
        // Without a data directory the database gets an empty path and lives in memory, and the
        // outbox path stays empty, so messages are kept in `delivered` only.
        s.ready = s.db.open(onDisk ? context.dataDir / "userpool.sqlite3" : std::filesystem::path());
        s.signer = std::make_unique<TokenSigner>(onDisk ? context.dataDir / "userpool-signing-key.pem"
                                                        : std::filesystem::path());
        s.ready = s.ready && s.signer->ok();
        if (!s.ready)
            Log::error("userpool: the store or the signing key is missing; every request will fail");
    }

    server.Post(R"(/userpool/?)", [this](const httplib::Request& req, httplib::Response& res) {
        std::pair<int, json> reply;
        if (!fromLoopback(req.remote_addr)) {
            reply = errorReply({"AccessDeniedException", "Only loopback clients are served.", 403});
        } else {
            const std::string target = req.get_header_value("X-Amz-Target");
            // A missing header or a different prefix gives an empty operation, which handle()
            // answers with its own error. The view points into `target`, so that string must
            // outlive the call.
            const std::string_view operation = std::string_view(target).starts_with(kTargetPrefix)
                                                   ? std::string_view(target).substr(kTargetPrefix.size())
                                                   : std::string_view();
            reply = handle(operation, req.body, req.get_header_value("Content-Type"));
        }
        res.status = reply.first;
        res.set_header("x-amzn-RequestId", newUuid());
        if (reply.first >= 400)
            res.set_header("x-amzn-ErrorType", reply.second.value("__type", "") + ":");
        res.set_content(reply.second.dump(), "application/x-amz-json-1.1");
    });

    // The path follows issuer(), so a token checker can find the keys from the "iss" claim. jwks()
    // takes the lock itself, which is why this handler does not.
    server.Get(R"(/userpool/([^/]+)/\.well-known/jwks\.json)",
               [this](const httplib::Request& req, httplib::Response& res) {
                   if (req.matches[1] != options_.poolId) {
                       res.status = 404;
                       return;
                   }
                   res.set_content(jwks().dump(), "application/json");
               });

    // The link of a confirmation message, as the hosted sign-in pages offer it.
    server.Get(R"(/userpool/confirmUser)", [this](const httplib::Request& req, httplib::Response& res) {
        // This route calls State directly and not through handle(), so it must take the lock and
        // test `ready` itself.
        std::lock_guard lock(mutex_);
        Outcome outcome;
        if (!fromLoopback(req.remote_addr) || !state_->ready)
            outcome = Failure{"AccessDeniedException", "Not served.", 403};
        else if (req.get_param_value("client_id") != options_.clientId)
            outcome = Failure{"ResourceNotFoundException", "User pool client does not exist."};
        else
            outcome =
                state_->confirm(req.get_param_value("user_name"), req.get_param_value("confirmation_code"));
        if (auto* failure = std::get_if<Failure>(&outcome)) {
            res.status = failure->status;
            res.set_content(failure->message + "\n", "text/plain; charset=utf-8");
        } else {
            res.set_content("Your registration has been confirmed!\n", "text/plain; charset=utf-8");
        }
    });
}

// Turns one request into a status and a JSON body, with or without the HTTP server. The tests
// before dispatch() stop at the first that fails, and the body is parsed only after its type and
// size have passed.
std::pair<int, json> UserPoolModule::handle(std::string_view operation, std::string_view body,
                                            std::string_view contentType) {
    std::lock_guard lock(mutex_);
    // Taken after the lock, so waiting for another request is not counted.
    const auto started = std::chrono::steady_clock::now();
    std::pair<int, json> reply;
    if (!state_->ready) {
        // Comes first because the database and the signer may be unusable in this state, and the
        // operations do not test for that.
        reply = errorReply({"InternalErrorException", "The local user pool is not ready.", 500});
    } else if (!contentType.starts_with("application/x-amz-json-1.1") &&
               !contentType.starts_with("application/json")) {
        reply =
            errorReply({"SerializationException", "The content type must be application/x-amz-json-1.1."});
    } else if (body.size() > kMaxBody) {
        reply = errorReply(invalidParameter("The request is too large."));
    } else if (operation.empty()) {
        reply = errorReply({"UnknownOperationException", "The request names no operation."});
    } else {
        // With exceptions turned off, broken JSON gives a discarded value, which is not an object.
        // It therefore gets the same reply as a valid array or number.
        const json request = json::parse(body, nullptr, false);
        if (!request.is_object()) {
            reply = errorReply({"SerializationException", "The request body is not a JSON object."});
        } else {
            Outcome outcome = state_->dispatch(operation, request);
            if (auto* failure = std::get_if<Failure>(&outcome))
                reply = errorReply(*failure);
            else
                reply = {200, std::move(std::get<json>(outcome))};
        }
    }
    state_->handling += std::chrono::steady_clock::now() - started;
    return reply;
}

// Reads only the options and the context, not State, so it takes no lock. The endpoint ends in a
// slash, which the POST route accepts.
void UserPoolModule::writeSettings(json& settings, const DevstackContext& context) const {
    settings["userPoolEndpoint"] = context.baseUrl + "/userpool/";
    settings["userPoolRegion"] = options_.region;
    settings["userPoolId"] = options_.poolId;
    settings["userPoolClientId"] = options_.clientId;
}

// Returns the claims of an id token that is still good, or nothing, without saying why. An access
// token fails on "token_use" even though the same signer signed it.
std::optional<json> UserPoolModule::verifyIdToken(std::string_view token) const {
    std::lock_guard lock(mutex_);
    if (!state_->ready)
        return std::nullopt;
    auto claims = state_->signer->verify(token);
    if (!claims || claims->value("token_use", "") != "id" || claims->value("aud", "") != options_.clientId ||
        !(*claims)["exp"].is_number_integer() || (*claims)["exp"].get<std::int64_t>() <= state_->epoch())
        return std::nullopt;
    // The account is not looked up here. A disabled user is caught by the session, because
    // disableUser() revokes the user's sessions.
    const auto session = state_->db.session(claims->value("origin_jti", ""));
    if (!session || session->revoked)
        return std::nullopt;
    return claims;
}

bool UserPoolModule::disableUser(std::string_view usernameOrEmail) {
    std::lock_guard lock(mutex_);
    if (!state_->ready)
        return false;
    const auto account = state_->find(usernameOrEmail);
    if (!account)
        return false;
    // Both steps are needed: the flag blocks new sign-ins and refreshes, while revoking the
    // sessions ends the id tokens already issued, for which verifyIdToken() looks at the session
    // and not at the flag. Returns false for an unknown account or before the pool is ready.
    state_->db.setEnabled(account->username, false);
    state_->db.revokeSessions(account->username);
    return true;
}

std::optional<std::string> UserPoolModule::tromoId(std::string_view usernameOrEmail) const {
    std::lock_guard lock(mutex_);
    if (!state_->ready)
        return std::nullopt;
    const auto account = state_->find(usernameOrEmail);
    if (!account)
        return std::nullopt;
    return account->tromoId;
}

std::filesystem::path UserPoolModule::outboxFile() const {
    std::lock_guard lock(mutex_);
    // Empty before mount() and when the pool runs without a data directory.
    return state_->outbox;
}

std::vector<UserPoolModule::Message> UserPoolModule::deliveredMessages() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can read it while further requests add
    // messages.
    return state_->delivered;
}

json UserPoolModule::jwks() const {
    std::lock_guard lock(mutex_);
    // Before mount() there is no signer, and the result is a valid key set with no keys.
    return state_->signer ? state_->signer->jwks() : json{{"keys", json::array()}};
}

std::string UserPoolModule::issuer() const {
    std::lock_guard lock(mutex_);
    // Depends on the base URL given to mount(); before that it shows the fallback host without a
    // port.
    return state_->issuer();
}

std::chrono::nanoseconds UserPoolModule::handlingTime() const {
    std::lock_guard lock(mutex_);
    return state_->handling;
}

} // namespace tromo::devstack
