// Replies of the user pool, through the client's own request core: every operation maps whatever the
// service sends into a result or an error, never a throw. The first byte picks the operation and the
// status; the rest is the reply body.
#include "fuzz/FuzzCheck.h"
#include "platform/engine/Engine.h"
#include "platform/net/ScriptedHttpClient.h"
#include "platform/userpool/UserPoolClient.h"

namespace {

using namespace tromo::platform;

template <class T> void settle(Engine& engine, const UserPoolClient::Call<T>& call) {
    for (int i = 0; i < 8 && !call.isDone(); ++i)
        engine.tick(0.02f);
    tromo::fuzz::check(call.isDone(), "every call ends");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tromo::fuzz::check;
    if (size == 0)
        return 0;
    static Engine engine;
    const std::uint8_t pick = data[0];
    const std::string body(tromo::fuzz::textOf(data + 1, size - 1));
    constexpr long kStatuses[] = {200, 400, 500, 0};
    const long status = kStatuses[(pick >> 4) & 3];

    ScriptedHttpClient http;
    http.addHandler([&](const HttpRequest&) -> std::optional<HttpResponse> {
        HttpResponse response = ScriptedHttpClient::withStatus(status, body);
        if (status >= 400)
            response.headers.emplace_back("x-amzn-ErrorType", "NotAuthorizedException:");
        return response;
    });
    UserPoolSettings settings;
    settings.endpoint = "http://127.0.0.1:9/";
    settings.poolId = "us-east-1_fuzz";
    settings.clientId = "client";
    UserPoolClient client(settings, &http);

    switch (pick & 7) {
    case 0:
        settle(engine, client.signUp("user", "Passw0rd!", {{"email", "a@b.c"}}));
        break;
    case 1:
        settle(engine, client.resendConfirmationCode("user"));
        break;
    // The challenge reply feeds the SRP arithmetic: salt, B and the secret block come from the body.
    case 2:
        settle(engine, client.signInWithSrp("user", "Passw0rd!"));
        break;
    case 3:
        settle(engine, client.refreshTokens("refresh"));
        break;
    case 4:
        settle(engine, client.getUser("access"));
        break;
    case 5:
        settle(engine, client.forgotPassword("user"));
        break;
    case 6:
        settle(engine, client.globalSignOut("access"));
        break;
    default: {
        nlohmann::json object;
        const auto error = UserPoolClient::readReply("Fuzz", static_cast<int>(status), false, {}, body,
                                                     "NotAuthorizedException:", object);
        check(error.has_value() || object.is_object(), "a reply is an error or an object");
    }
    }
    return 0;
}
