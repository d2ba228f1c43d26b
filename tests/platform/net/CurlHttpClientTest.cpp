/*
 * Runs the HTTP client against a real server on the loopback interface, with routes that answer,
 * fail, stall or break off. A test sends requests, then ticks the engine until the operations
 * finish, since completions are delivered by the frame loop. Server handlers run on other threads,
 * so the state they share with a test is atomic or guarded by a mutex. The tests check how each
 * ending is classed, what reaches the error text and the log, and how a body is streamed to a
 * receiver.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/net/CurlHttpClient.h"

using namespace tromo::platform;

namespace {

// A loopback server on a free port, serving on its own thread for the length of a test.
struct LocalServer {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Counted on the server's threads and read by the test, hence atomic.
    std::atomic<int> hits{0};
    // Holds "/stall" replies until the server goes.
    std::mutex mutex;
    std::condition_variable released;
    // Guarded by mutex. Once true it ends the wait in "/stall".
    bool closing = false;

    LocalServer() {
        // Runs before routing, so requests for unknown paths count too. Unhandled passes the
        // request on to its route.
        server.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
            ++hits;
            return httplib::Server::HandlerResponse::Unhandled;
        });
        // Sends back the method, content type, body and one header, so a test can compare what
        // arrived with what it sent.
        server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.status = 201;
            res.set_header("X-Seen-Test", req.get_header_value("X-Test"));
            res.set_content(req.method + " " + req.get_header_value("Content-Type") + " " + req.body,
                            "text/plain");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no", "text/plain");
        });
        server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            // Must stay well above the 0.3 s time-out that the test of endings uses for this
            // route.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            res.set_content("late", "text/plain");
        });
        server.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            // Promises 100 bytes, sends 10, then closes the connection.
            res.set_content_provider(100, "application/octet-stream",
                                     [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         // The first call has offset 0 and sends ten bytes. The
                                         // next has offset 10, and returning false ends the reply
                                         // 90 bytes short.
                                         if (offset > 0) return false;
                                         return sink.write("0123456789", 10);
                                     });
        });
        server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            // Promises 100,000 bytes, sends 16 and then nothing, holding the connection open.
            res.set_content_provider(100000, "application/octet-stream",
                                     [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         if (offset == 0) return sink.write("0123456789abcdef", 16);
                                         std::unique_lock lock(mutex);
                                         // The condition is checked before sleeping and after each
                                         // wake-up, so a server that began closing earlier does
                                         // not leave this handler waiting.
                                         released.wait(lock, [this] { return closing; });
                                         return false;
                                     });
        });
        server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(300000, 'x'), "application/octet-stream");
        });
        // Binding here, before the thread starts, means the port is known by the time the
        // constructor returns.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // stop() before the server runs would be lost, and the join below would wait for ever.
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalServer() {
        {
            std::lock_guard lock(mutex);
            // Release the "/stall" handler before stopping. A handler still waiting would keep the
            // server from finishing, and the join below would hang.
            closing = true;
        }
        released.notify_all();
        server.stop();
        thread.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
};

// A port with nobody listening: one the system just handed out and took back.
int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The braces zero the port, which asks the system to choose a free one. getsockname then tells
    // which it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The port is stored in network byte order and has to be turned round before it goes into a
    // URL.
    return ntohs(address.sin_port);
}

// Ticks the engine until the operation finishes or the real-time limit passes. The limit uses the
// wall clock because the network does not follow the engine's 1/30 s frames. The result is asked
// for once more at the end, so an operation finished by the last tick still counts.
template <class T> bool tickUntilDone(Engine& engine, const Operation<T>& op, double realSeconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!op.isDone() && std::chrono::steady_clock::now() < deadline) engine.tick(1.0f / 30);
    return op.isDone();
}

// Collects log lines while it lives. The sink holds a pointer to this object, so the destructor
// has to take it out before the lines are gone.
struct CapturedLog {
    std::vector<std::string> lines;
    CapturedLog() {
        Log::setSink([this](LogLevel, std::string_view line) { lines.emplace_back(line); });
    }
    ~CapturedLog() { Log::setSink({}); }
};

} // namespace

TEST(CurlHttpClient, PostsHeadersAndARawBodyAndCompletesInALaterFrame) {
    // Destruction runs backwards: first the client with its transfers, then the engine, and the
    // server last.
    LocalServer server;
    Engine engine;
    CurlHttpClient http({20});
    HttpRequest request;
    request.method = "POST";
    request.url = server.url("/echo");
    request.headers = {{"X-Test", "yes"}, {"Content-Type", "application/json"}};
    request.body = R"({"a":1})";
    auto reply = http.send(request);
    // Holds however fast the server is, because no tick has run yet.
    EXPECT_FALSE(reply.isDone()) << "completions come from the frame loop";
    ASSERT_TRUE(tickUntilDone(engine, reply));
    const HttpResponse& r = reply.value();
    EXPECT_EQ(r.outcome, HttpOutcome::Success);
    EXPECT_EQ(r.status, 201);
    // The echoed text shows that the method, the content type and the body arrived unchanged.
    EXPECT_EQ(r.body, R"(POST application/json {"a":1})");
    EXPECT_EQ(r.header("x-seen-test"), "yes") << "reply headers are found without regard to case";
    EXPECT_EQ(http.inFlight(), 0u);
}

TEST(CurlHttpClient, SortsEveryEndingIntoSuccessConnectionErrorOrOther) {
    LocalServer server;
    Engine engine;
    CurlHttpClient http({20});
    struct Case {
        std::string url;
        double timeout;
        HttpOutcome outcome;
        long status;
    };
    // Status is 0 when no reply began. The broken reply still has 200, because its status line
    // arrived before the body broke off, so success can't be judged by status alone.
    const Case cases[] = {
        {server.url("/missing"), 5, HttpOutcome::Other, 404}, // error status
        {server.url("/broken"), 5, HttpOutcome::Other, 200},  // broken reply
        {"http://127.0.0.1:" + std::to_string(closedPort()) + "/", 5, HttpOutcome::ConnectionError,
         0},                                                                  // no answer
        {server.url("/slow"), 0.3, HttpOutcome::ConnectionError, 0},          // time-out
        {"http://no-such-host.invalid/", 5, HttpOutcome::ConnectionError, 0}, // name not resolved
        {"file:///etc/passwd", 5, HttpOutcome::Other, 0},                     // not HTTP at all
    };
    // The requests are sent together before any wait, so they are in flight side by side and each
    // ending has to reach its own operation.
    std::vector<Operation<HttpResponse>> replies;
    for (const auto& c : cases) {
        HttpRequest request;
        request.url = c.url;
        request.timeoutSeconds = c.timeout;
        replies.push_back(http.send(request));
    }
    // Replies may finish in any order. Ticking for one also advances the others, so a later one
    // may already be done when its turn comes.
    for (std::size_t i = 0; i < replies.size(); ++i) {
        ASSERT_TRUE(tickUntilDone(engine, replies[i])) << cases[i].url;
        EXPECT_EQ(replies[i].value().outcome, cases[i].outcome)
            << cases[i].url << ": " << replies[i].value().error;
        EXPECT_EQ(replies[i].value().status, cases[i].status) << cases[i].url;
        // An error status needs an error text as well, even though the server answered.
        EXPECT_FALSE(replies[i].value().error.empty()) << cases[i].url;
    }
}

TEST(CurlHttpClient, TheAuthorizationValueNeverReachesALogLineOrAnError) {
    LocalServer server;
    Engine engine;
    CapturedLog log;
    // The checks search for "secret", a piece from the middle of the value, so a shortened or
    // partly masked token would be noticed as well.
    const std::string secret = "Bearer eyJ-very-secret-token";
    CurlHttpClient http({20});
    std::vector<Operation<HttpResponse>> replies;
    // Three different failures, because each may build its error text in its own way: an error
    // status, a broken reply and a refused connection.
    for (const std::string& url : {server.url("/missing"), server.url("/broken"),
                                   "http://127.0.0.1:" + std::to_string(closedPort()) + "/"}) {
        HttpRequest request;
        request.url = url;
        request.headers = {{"Authorization", secret}};
        replies.push_back(http.send(request));
    }
    for (auto& r : replies) {
        ASSERT_TRUE(tickUntilDone(engine, r));
        EXPECT_EQ(r.value().error.find("secret"), std::string::npos) << r.value().error;
    }
    for (const auto& line : log.lines) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

TEST(CurlHttpClient, RefusesHeadersThatWouldWriteHeadersOfTheirOwn) {
    LocalServer server;
    Engine engine;
    CurlHttpClient http({20});
    HttpRequest request;
    request.url = server.url("/missing");
    // A line break ends a header in HTTP/1.1, so sent as it stands this value would add a second
    // header, X-Injected.
    request.headers = {{"X-Name", "value\r\nX-Injected: 1"}};
    auto reply = http.send(request);
    ASSERT_TRUE(tickUntilDone(engine, reply));
    EXPECT_EQ(reply.value().outcome, HttpOutcome::Other);
    // The outcome alone would not prove this: "/missing" answers 404, which also gives Other. The
    // hit count shows the request never reached the server.
    EXPECT_EQ(server.hits, 0) << "nothing was sent";
}

TEST(CurlHttpClient, StreamsALargeBodyToItsReceiverWhoMayEndTheTransfer) {
    LocalServer server;
    Engine engine;
    CurlHttpClient http({20});
    std::size_t received = 0;
    HttpRequest whole;
    whole.url = server.url("/big");
    // Gets the body in pieces of any size, so the test adds up lengths instead of counting calls.
    // Returning true asks for more.
    whole.onBody = [&](std::string_view chunk) {
        received += chunk.size();
        return true;
    };
    // Copies the request before replacing the receiver, so the two differ only in how they answer
    // the first piece.
    HttpRequest stopped = whole;
    stopped.onBody = [](std::string_view) { return false; };
    auto a = http.send(whole);
    auto b = http.send(stopped);
    ASSERT_TRUE(tickUntilDone(engine, a));
    ASSERT_TRUE(tickUntilDone(engine, b));
    EXPECT_EQ(a.value().outcome, HttpOutcome::Success);
    EXPECT_EQ(received, 300000u);
    // With a receiver set, the body is handed over and not kept in the response too.
    EXPECT_TRUE(a.value().body.empty());
    // Ending the transfer from the receiver is neither a success nor a connection error, although
    // the server did nothing wrong.
    EXPECT_EQ(b.value().outcome, HttpOutcome::Other);
}

TEST(CurlHttpClient, ATransferThatStopsSendingIsAbandonedAsAConnectionErrorLongBeforeItsTimeOut) {
    LocalServer server;
    Engine engine;
    CurlHttpClient http({20});
    std::string received;
    HttpRequest request;
    request.url = server.url("/stall");
    // The two limits are far apart so the test can tell them apart: silence is allowed for 1 s,
    // the whole transfer for 60 s.
    request.timeoutSeconds = 60;
    request.stallSeconds = 1;
    request.onBody = [&](std::string_view chunk) {
        received += chunk;
        return true;
    };
    auto reply = http.send(request);
    // Six seconds leave room beyond the 1 s stall limit but are far short of the 60 s time-out, so
    // finishing in time can't be the time-out's doing.
    ASSERT_TRUE(tickUntilDone(engine, reply, 6)) << "still waiting after six seconds";
    EXPECT_EQ(reply.value().outcome, HttpOutcome::ConnectionError) << reply.value().error;
    EXPECT_EQ(reply.value().status, 200) << "the reply had begun";
    // The bytes sent before the silence still reach the receiver, so a failed transfer may leave
    // part of a body behind.
    EXPECT_EQ(received, "0123456789abcdef");
    EXPECT_EQ(http.inFlight(), 0u);
}
