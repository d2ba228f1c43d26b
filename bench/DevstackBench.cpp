// Requests to tromo-devstack on loopback: one after another on a kept-alive connection, each on a
// connection of its own, and a fresh request while other clients hold idle connections open.

#include "services/devstack/Devstack.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace tromo::devstack;

namespace {

// The whole stand-in, its data in memory, on a free port.
struct RunningStack {
    Devstack devstack{makeAllModules()};
    bool started = false;
    RunningStack() {
        std::string error;
        started = devstack.start({0, {}, TROMO_CONTENT_DIR}, error);
    }
};

// A client as the app's is: replies reused on one connection, and its own writes sent at once.
httplib::Client client(int port) {
    httplib::Client c("127.0.0.1", port);
    c.set_keep_alive(true);
    c.set_tcp_nodelay(true);
    return c;
}

bool askForAName(httplib::Client& c) {
    const auto reply = c.Get("/newuser");
    return reply && reply->status == 200;
}

void BM_KeptAliveRequest(benchmark::State& state) {
    RunningStack stack;
    httplib::Client c = client(stack.devstack.port());
    if (!stack.started || !askForAName(c)) {
        state.SkipWithError("the devstack does not answer");
        return;
    }
    for (auto _ : state) {
        if (!askForAName(c)) {
            state.SkipWithError("a request failed");
            break;
        }
    }
}
BENCHMARK(BM_KeptAliveRequest)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_RequestOnANewConnection(benchmark::State& state) {
    RunningStack stack;
    for (auto _ : state) {
        httplib::Client c = client(stack.devstack.port());
        if (!stack.started || !askForAName(c)) {
            state.SkipWithError("a request failed");
            break;
        }
    }
}
BENCHMARK(BM_RequestOnANewConnection)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A connection that is opened and then says nothing.
int idleConnection(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void BM_RequestBesideIdleConnections(benchmark::State& state) {
    RunningStack stack;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<int> idle;
        for (int i = 0; i < state.range(0); ++i)
            idle.push_back(idleConnection(stack.devstack.port()));
        state.ResumeTiming();
        httplib::Client c = client(stack.devstack.port());
        const bool answered = stack.started && askForAName(c);
        state.PauseTiming();
        for (const int fd : idle)
            if (fd >= 0)
                ::close(fd);
        state.ResumeTiming();
        if (!answered) {
            state.SkipWithError("the fresh request failed");
            break;
        }
    }
}
BENCHMARK(BM_RequestBesideIdleConnections)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
