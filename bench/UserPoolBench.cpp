// One full SRP sign-in against the stand-in user pool on loopback (InitiateAuth, then the
// PASSWORD_VERIFIER answer), with the client's and the server's share measured apart.

#include "platform/net/HttpClient.h"
#include "platform/userpool/SrpClient.h"
#include "platform/userpool/UserPoolClient.h"
#include "services/userpool/LoopbackServer.h"
#include "services/userpool/SrpVerifier.h"
#include "services/userpool/UserPoolModule.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <httplib.h>
#include <nlohmann/json.hpp>

using namespace tromo;
using namespace tromo::platform;
using nlohmann::json;

namespace {

constexpr const char* kPassword = "Court-Vision7";

// Sends each request at once and waits for the reply, so a call is done when it returns.
class BlockingHttpClient final : public HttpClient {
public:
    // client_ is built from base_, not from the parameter, which has been moved from by then. This
    // relies on base_ being declared before client_, as members are initialised in that order.
    explicit BlockingHttpClient(std::string base) : base_(std::move(base)), client_(base_) {}
    Operation<HttpResponse> send(HttpRequest request) override {
        httplib::Headers headers;
        std::string type;
        for (const auto& [n, v] : request.headers) {
            // Post takes the content type as an argument of its own, so it is kept out of the
            // header list, where it would be a second copy.
            if (n == "Content-Type")
                type = v;
            else
                headers.emplace(n, v);
        }
        // The request carries a full URL but httplib wants the path, so the length of the base is
        // cut off the front: after a base of 21 characters the path starts at index 21. Each URL
        // must therefore begin with base_.
        auto result = client_.Post(request.url.substr(base_.size()), headers, request.body, type);
        HttpResponse response;
        // An empty result means that no HTTP reply came back. The operation still succeeds, and
        // the caller learns of the failure from the outcome.
        if (!result) {
            response.outcome = HttpOutcome::ConnectionError;
        } else {
            response.status = result->status;
            response.body = result->body;
            // 200 and 302 count as Success, 400 and 500 as Other. Status and body are filled in
            // either way, so a refusal can still be read.
            response.outcome = result->status < 400 ? HttpOutcome::Success : HttpOutcome::Other;
        }
        return Operation<HttpResponse>::succeeded(std::move(response));
    }

private:
    std::string base_;
    httplib::Client client_;
};

void BM_SrpSignInOnLoopback(benchmark::State& state) {
    devstack::UserPoolModule pool;
    // The server holds a pointer to the pool, so the pool is declared first and is destroyed last.
    devstack::LoopbackServer server({&pool});
    // The account is made by calling the module directly, outside the timed loop; the sign-ins go
    // through HTTP.
    pool.handle(
        "SignUp",
        json{{"ClientId", "tromo-dev-client"},
             {"Username", "tromo-bench"},
             {"Password", kPassword},
             {"UserAttributes", json::array({{{"Name", "email"}, {"Value", "bench@tesselon.example"}}})}}
            .dump(),
        "application/x-amz-json-1.1");
    // The code is in the newest delivered message, so it is read right after the sign-up.
    const std::string code = pool.deliveredMessages().back().code;
    pool.handle(
        "ConfirmSignUp",
        json{{"ClientId", "tromo-dev-client"}, {"Username", "tromo-bench"}, {"ConfirmationCode", code}}
            .dump(),
        "application/x-amz-json-1.1");
    BlockingHttpClient http(server.baseUrl());
    UserPoolSettings settings;
    settings.endpoint = server.baseUrl() + "/userpool/";
    settings.poolId = "us-east-1_TromoDev";
    settings.clientId = "tromo-dev-client";
    UserPoolClient client(settings, &http);

    // handlingTime() is a running total. Its value before the loop is subtracted later, which
    // leaves out the time spent on setting up the account.
    const auto serverBefore = pool.handlingTime();
    std::chrono::nanoseconds total{0};
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        const auto signIn = client.signInWithSrp("bench@tesselon.example", kPassword);
        total += std::chrono::steady_clock::now() - started;
        if (!signIn.succeeded()) {
            state.SkipWithError("the sign-in failed");
            break;
        }
        benchmark::DoNotOptimize(signIn.value().tokens.IdToken.size());
    }
    const double n = static_cast<double>(state.iterations());
    const double serverMs =
        std::chrono::duration<double, std::milli>(pool.handlingTime() - serverBefore).count() / n;
    // Both figures are means per sign-in. With 20 iterations, a total of 300 ms and a server share
    // of 160 ms give 15 and 8, which leaves 7 for client and transport.
    const double totalMs = std::chrono::duration<double, std::milli>(total).count() / n;
    state.counters["server_ms"] = serverMs;
    // Everything outside the server's handlers: the client's arithmetic, encoding and the loopback hops.
    state.counters["client_and_transport_ms"] = totalMs - serverMs;
}
BENCHMARK(BM_SrpSignInOnLoopback)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The client's arithmetic alone: a, A, then the key and the claim for a challenge.
void BM_SrpClientSide(benchmark::State& state) {
    // One stored verifier and one challenge serve every iteration, so the server's work stays out
    // of the client's time.
    const auto stored = devstack::PasswordVerifier::make("TromoDev", "tromo-bench", kPassword);
    const auto verifier = devstack::SrpVerifier::start(stored);
    const std::string block = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4v";
    for (auto _ : state) {
        // Built inside the loop, so that each iteration pays for a fresh a and A.
        SrpClient srp("TromoDev");
        std::string error;
        auto claim = srp.passwordClaim("tromo-bench", kPassword, verifier->largeBHex(), stored.saltHex, block,
                                       "Tue Dec 22 21:05:07 UTC 2026", error);
        benchmark::DoNotOptimize(claim);
    }
}
BENCHMARK(BM_SrpClientSide)->Unit(benchmark::kMillisecond);

// The server's arithmetic alone: b, B, then the check of a claim.
void BM_SrpServerSide(benchmark::State& state) {
    const auto stored = devstack::PasswordVerifier::make("TromoDev", "tromo-bench", kPassword);
    const std::string block = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4v";
    // The client is built once and its A reused, which keeps its cost out of the server's time.
    const SrpClient srp("TromoDev");
    const auto blockBytes = *srp::base64Decode(block);
    for (auto _ : state) {
        const auto verifier = devstack::SrpVerifier::start(stored);
        // The signature is a fixed text, not computed from this challenge, and the result is not
        // looked at: the time is measured, not whether the claim is accepted.
        benchmark::DoNotOptimize(verifier->checkClaim(srp.largeAHex(), "TromoDev", "tromo-bench", blockBytes,
                                                      "Tue Dec 22 21:05:07 UTC 2026", "c2lnbmF0dXJl"));
    }
}
BENCHMARK(BM_SrpServerSide)->Unit(benchmark::kMillisecond);

} // namespace
