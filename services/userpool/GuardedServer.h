#pragma once

#include <cstddef>
#include <httplib.h>

namespace tromo::devstack {

// What a stand-in server takes from a client before any module sees the request.
struct ServerLimits {
    // The longest request body that is read. Every module's requests are far shorter.
    std::size_t maxBody = 1024 * 1024;
    // Connections served at the same time, each on a thread of its own; more wait for one to end.
    std::size_t maxConnections = 256;
};

// The HTTP server of the stand-in services, on 127.0.0.1 only and readied for whatever a local client
// sends:
// - replies leave at once (TCP_NODELAY): the server writes a reply's head and body apart, and the
//   second write would otherwise wait for the peer's delayed acknowledgement, some 40 ms on every
//   request of a kept-alive connection;
// - every connection gets a thread of its own (up to `maxConnections`) and the listening queue is
//   deep, so connections that sit idle, never finish their request or arrive in a burst cannot keep a
//   new one waiting;
// - only loopback peers are served (403);
// - a body is judged by its declared length before a byte of it is read: longer than `maxBody` is
//   413, no declared length (chunked, or none on a method that carries a body) is 411, a body on a
//   method that takes none is 400;
// - a path or query that is not UTF-8 text is 400;
// - a handler that throws is logged and answered 500, with nothing of the exception in the reply.
// A refused request's connection is closed after the reply, since its unread body would otherwise be
// taken for the next request. The pre-routing, expect-continue and exception handlers are the guard's.
class GuardedServer final : public httplib::Server {
public:
    explicit GuardedServer(const ServerLimits& limits = ServerLimits());

    // Binds 127.0.0.1:port, 0 for a free port; the port bound, or 0 when it cannot.
    int bindLoopback(int port);
};

} // namespace tromo::devstack
