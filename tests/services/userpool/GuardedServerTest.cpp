/*
 * Starts the loopback server with a small probe module behind it and checks what the server does
 * around a module's handlers: judging declared body lengths, refusing text that is not UTF-8,
 * answering while other connections idle, and keeping exception text from the client. Well-formed
 * requests go through httplib's client; oversized, malformed or half-sent ones go through a raw
 * socket. The probe's counter links the two sides, showing whether a refused body reached a
 * handler.
 */
#include "services/devstack/DevstackModule.h"
#include "services/userpool/LoopbackServer.h"

#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

using namespace tromo::devstack;

namespace {

// Routes that show whether a request reached the modules at all.
class ProbeModule final : public DevstackModule {
public:
    std::string name() const override { return "probe"; }
    void mount(httplib::Server& server, const DevstackContext&) override {
        server.Get("/probe", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("ok", "text/plain");
        });
        server.Post("/probe", [this](const httplib::Request& req, httplib::Response& res) {
            ++posts;
            // Echoes the size of the body, so a test can tell that it arrived whole.
            res.set_content(std::to_string(req.body.size()), "text/plain");
        });
        server.Get("/throws", [](const httplib::Request&, httplib::Response&) {
            // The test searches the reply for part of this text; change both together.
            throw std::runtime_error("a detail for the log only");
        });
    }
    // Atomic because handlers run on the server's threads while the test reads the count from its
    // own.
    std::atomic<int> posts{0};
};

// A connection that sends raw bytes, for requests no HTTP library would make. Waits at most three
// seconds for the server: well within its own five-second read time-out, so that a server still
// waiting for a body it should have refused shows up as no reply.
class RawConnection {
public:
    explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Set before connecting, so the limit covers every later read. It applies to each recv
        // call, not to the whole reply.
        timeval wait{3, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { ::close(fd_); }
    // The destructor closes the descriptor; a copy would close the same number a second time.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }
    // False once the server has stopped taking bytes (it may close a refused request's connection).
    bool send(const std::string& bytes) {
        for (std::size_t sent = 0; sent < bytes.size();) {
            // One call may take only part of the bytes, so the loop resumes at the offset reached.
            // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
            // SIGPIPE would end the test process.
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }
    // What the server sends until it closes the connection; `closed` tells whether it did.
    std::string receiveAll(bool& closed) {
        std::string reply;
        char buffer[4096];
        while (true) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                // Zero is an orderly close. A reset counts as closed too, since a server that
                // closes with unread bytes waiting may cause one. A time-out is neither, so
                // `closed` becomes false and what had arrived is still returned.
                closed = n == 0 || errno == ECONNRESET;
                return reply;
            }
            reply.append(buffer, static_cast<std::size_t>(n));
        }
    }

private:
    int fd_;
    bool connected_ = false;
};

int portOf(const LoopbackServer& server) {
    return std::stoi(server.baseUrl().substr(server.baseUrl().rfind(':') + 1));
}

class Guard : public ::testing::Test {
protected:
    // The server is given a pointer to the probe, so the probe is declared first and destroyed
    // last.
    ProbeModule probe;
    LoopbackServer server{{&probe}};
};

TEST_F(Guard, BodiesAreJudgedByTheirDeclaredLengthBeforeAnyOfItIsRead) {
    struct Case {
        const char* what;
        std::string head;
        std::size_t bodyBytesSent;
        std::string status;
    };
    const std::string post = "POST /probe HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    // 805306368 is 768 * 1024 * 1024. Rows that send no body can only be answered from the head: a
    // server that waited for the bytes would run into the three-second limit and leave the reply
    // empty.
    const Case cases[] = {
        {"768 MB declared, none sent", post + "Content-Length: 805306368\r\n\r\n", 0, "413"},
        {"768 MB declared, the first megabyte sent", post + "Content-Length: 805306368\r\n\r\n", 1 << 20,
         "413"},
        {"768 MB announced before sending",
         post + "Content-Length: 805306368\r\nExpect: 100-continue\r\n\r\n", 0, "413"},
        {"chunked", post + "Transfer-Encoding: chunked\r\n\r\n", 0, "411"},
        {"no length", post + "\r\n", 0, "411"},
        {"a length that is no number", post + "Content-Length: 12abc\r\n\r\n", 0, "400"},
        {"a body on a method that takes none",
         "GET /probe HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 64\r\n\r\n", 64, "400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawConnection connection(portOf(server));
        ASSERT_TRUE(connection.connected());
        ASSERT_TRUE(connection.send(c.head));
        // The result is ignored on purpose: the server may refuse from the head and close while
        // the megabyte is still being sent.
        connection.send(std::string(c.bodyBytesSent, 'x'));
        bool closed = false;
        const std::string reply = connection.receiveAll(closed);
        EXPECT_TRUE(reply.starts_with("HTTP/1.1 " + c.status + " ")) << reply;
        // An interim "100 Continue" would invite the client to send the body that is about to be
        // refused.
        EXPECT_EQ(reply.find("100 Continue"), std::string::npos) << reply;
        EXPECT_TRUE(closed) << "the unread body must not be taken for another request";
    }
    EXPECT_EQ(probe.posts, 0) << "no refused body reached a handler";

    // A body within the limit is read and served as before, on a connection that stays usable.
    httplib::Client client(server.baseUrl());
    // Both posts use one client with keep-alive, so the second also shows that an accepted body
    // was consumed to its end.
    client.set_keep_alive(true);
    for (int i = 0; i < 2; ++i) {
        const auto served = client.Post("/probe", std::string(100000, 'y'), "text/plain");
        ASSERT_TRUE(served);
        EXPECT_EQ(served->status, 200);
        EXPECT_EQ(served->body, "100000");
    }
}

TEST_F(Guard, AFreshRequestIsServedWhileOtherConnectionsSitIdle) {
    // Connections that never send a byte, and connections stuck halfway through their request's head.
    std::vector<std::unique_ptr<RawConnection>> idle;
    // Even numbers stay silent; odd ones send a head without its closing blank line, which makes
    // 32 of each. They are held by pointer because the class cannot be copied or moved, and they
    // stay open until the test ends.
    for (int i = 0; i < 64; ++i) {
        idle.push_back(std::make_unique<RawConnection>(portOf(server)));
        ASSERT_TRUE(idle.back()->connected());
        if (i % 2 == 1)
            idle.back()->send("GET /probe HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }
    httplib::Client client(server.baseUrl());
    // Shorter than the server's five-second read time-out, so the request cannot succeed merely
    // because the idle connections were dropped first.
    client.set_connection_timeout(3);
    client.set_read_timeout(3);
    const auto reply = client.Get("/probe");
    ASSERT_TRUE(reply) << "the fresh request waited for the idle connections";
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, "ok");
}

TEST_F(Guard, TextThatIsNotUtf8AndThrowingHandlersGetPlainRefusals) {
    httplib::Client client(server.baseUrl());
    // Covers the path, a parameter's value and a parameter's name. FF never occurs in UTF-8, C0 AF
    // is an overlong form of "/", and ED A0 80 encodes the surrogate D800, so a check that looks
    // only at the shape of lead and continuation bytes would miss the last two.
    for (const char* path : {"/probe/%FF", "/probe?name=%FF", "/probe?%C0%AF=1", "/probe?name=%ED%A0%80"}) {
        const auto reply = client.Get(path);
        ASSERT_TRUE(reply) << path;
        EXPECT_EQ(reply->status, 400) << path;
    }
    const auto thrown = client.Get("/throws");
    ASSERT_TRUE(thrown);
    EXPECT_EQ(thrown->status, 500);
    // httplib can put an exception's text into a header of this name, so the headers are searched
    // as well as the body.
    EXPECT_FALSE(thrown->has_header("EXCEPTION_WHAT"));
    for (const auto& [name, value] : thrown->headers)
        EXPECT_EQ(value.find("a detail"), std::string::npos) << name;
    EXPECT_EQ(thrown->body.find("a detail"), std::string::npos);
}

} // namespace
