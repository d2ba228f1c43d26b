// The devstack's HTTP handlers, every module mounted as tromo-devstack mounts them: the input is one
// raw request sent over loopback. A handler may refuse anything, but the server must answer and keep
// serving.
#include "fuzz/FuzzCheck.h"
#include "services/devstack/Devstack.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

using namespace tromo::devstack;

Devstack& devstack() {
    static const std::unique_ptr<Devstack> stack = [] {
        auto started = std::make_unique<Devstack>(makeAllModules());
        DevstackOptions options;
        options.port = 0;
        options.dataDir =
            std::filesystem::temp_directory_path() / ("tromo-fuzz-devstack-" + std::to_string(getpid()));
        options.contentDir = TROMO_CONTENT_DIR;
        std::string error;
        tromo::fuzz::check(started->start(options, error), "the devstack starts");
        return started;
    }();
    return *stack;
}

// Sends the bytes, closes the sending side and reads until the server closes; false when the server
// could not be reached at all.
bool exchange(int port, std::string_view request) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // libFuzzer's timer signal may interrupt any of these calls; each is carried on after it.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        int error = errno;
        if (error == EINTR) {
            pollfd ready{fd, POLLOUT, 0};
            while (poll(&ready, 1, 5000) < 0 && errno == EINTR) {
            }
            socklen_t length = sizeof error;
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        }
        if (error != 0) {
            std::fprintf(stderr, "connect to the devstack: %s\n", std::strerror(error));
            close(fd);
            return false;
        }
    }
    std::size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    shutdown(fd, SHUT_WR);
    char buffer[4096];
    for (;;) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        break;
    }
    close(fd);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Devstack& stack = devstack();
    tromo::fuzz::check(exchange(stack.port(), tromo::fuzz::textOf(data, size)), "the devstack is reachable");
    return 0;
}
