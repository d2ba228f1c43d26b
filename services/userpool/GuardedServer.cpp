#include "services/userpool/GuardedServer.h"

#include "platform/engine/Log.h"
#include "platform/text/TextHelpers.h"

#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace tromo::devstack {

namespace {

using httplib::Request;
using httplib::Response;

// Serves each connection on a thread of its own, up to `maxThreads` at once, keeping a thread once its
// connection ends for the next one; beyond the cap, connections wait for a thread. httplib's own pool
// has a fixed size (one thread a core), so that a handful of idle connections, each keeping its worker
// until the keep-alive time-out, held back every other client.
class ConnectionThreads final : public httplib::TaskQueue {
public:
    explicit ConnectionThreads(std::size_t maxThreads) : maxThreads_(maxThreads) {}
    ~ConnectionThreads() override { shutdown(); }
    ConnectionThreads(const ConnectionThreads&) = delete;
    ConnectionThreads& operator=(const ConnectionThreads&) = delete;

    void enqueue(std::function<void()> job) override {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // Waiting threads take the queued jobs first; a new thread starts only for what they cannot take.
        if (waiting_ < jobs_.size() && threads_.size() < maxThreads_)
            threads_.emplace_back([this] { work(); });
        wake_.notify_one();
    }

    // Lets the threads finish the jobs they have, then joins them. The server calls it once it stops
    // accepting; the connections end on their own as they see the server stop.
    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_)
            if (thread.joinable())
                thread.join();
    }

private:
    void work() {
        std::unique_lock lock(mutex_);
        while (true) {
            ++waiting_;
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            --waiting_;
            if (jobs_.empty())
                return;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    const std::size_t maxThreads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    std::size_t waiting_ = 0;
    bool stopping_ = false;
};

struct Refusal {
    int status;
    const char* message;
};

bool fromLoopback(const std::string& address) {
    return address == "127.0.0.1" || address == "::1" || address == "::ffff:127.0.0.1";
}

// The methods whose body httplib reads. On any other, a body would stay unread on the connection.
bool readsBody(const std::string& method) {
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE" || method == "PRI";
}

// Why the request is not served, judged from its head alone; none when it may go to the modules.
std::optional<Refusal> refusalOf(const Request& req, std::size_t maxBody) {
    if (!fromLoopback(req.remote_addr))
        return Refusal{403, "Only loopback clients are served."};
    // A chunked body has no length to judge it by before it is read whole.
    if (req.has_header("Transfer-Encoding"))
        return Refusal{411, "A request body needs a Content-Length."};
    if (req.has_header("Content-Length")) {
        const std::string text = req.get_header_value("Content-Length");
        std::uint64_t length = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
        if (text.empty() || error != std::errc() || end != text.data() + text.size())
            return Refusal{400, "The Content-Length is not a number."};
        if (length > maxBody)
            return Refusal{413, "The request body is too large."};
        if (length > 0 && !readsBody(req.method))
            return Refusal{400, "The method takes no body."};
    } else if (readsBody(req.method) && req.method != "DELETE") {
        // Without a length the body would be read until the client closes the connection.
        return Refusal{411, "A request body needs a Content-Length."};
    }
    if (!platform::text::isValidUtf8(req.path))
        return Refusal{400, "The path is not UTF-8 text."};
    for (const auto& [name, value] : req.params) {
        if (!platform::text::isValidUtf8(name) || !platform::text::isValidUtf8(value))
            return Refusal{400, "The query is not UTF-8 text."};
    }
    return std::nullopt;
}

void refuseAndClose(Response& res, const Refusal& refusal) {
    res.status = refusal.status;
    res.set_header("Connection", "close");
    auto body = std::make_shared<const std::string>(nlohmann::json{{"message", refusal.message}}.dump());
    res.set_content_provider(body->size(), "application/json",
                             [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 sink.write(body->data() + offset, length);
                                 // The reply is out whole. A provider that fails is the one way
                                 // httplib has to close a connection after a reply.
                                 return false;
                             });
}

} // namespace

GuardedServer::GuardedServer(const ServerLimits& limits) {
    set_tcp_nodelay(true);
    // httplib shares ports by default (SO_REUSEPORT), which would let a second devstack on a taken port
    // start and quietly take half the requests. Reusing a port left in TIME_WAIT is all we allow.
    set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // NOTE: httplib owns the queue it asks for and deletes it when it stops listening.
    new_task_queue = [maxThreads = limits.maxConnections] { return new ConnectionThreads(maxThreads); };

    const std::size_t maxBody = limits.maxBody;
    // A client that asks before it sends its body hears the refusal before sending it.
    set_expect_100_continue_handler([maxBody](const Request& req, Response& res) {
        const auto refusal = refusalOf(req, maxBody);
        if (!refusal)
            return 100;
        refuseAndClose(res, *refusal);
        return refusal->status;
    });
    // Runs once the head is read and before the body is.
    set_pre_routing_handler([maxBody](const Request& req, Response& res) {
        const auto refusal = refusalOf(req, maxBody);
        if (!refusal)
            return HandlerResponse::Unhandled;
        refuseAndClose(res, *refusal);
        return HandlerResponse::Handled;
    });
    set_exception_handler([](const Request& req, Response& res, std::exception_ptr thrown) {
        std::string what = "an unknown exception";
        try {
            std::rethrow_exception(thrown);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        platform::Log::error("devstack: " + req.method + " " + req.path + " failed: " + what);
        res.status = 500;
        res.set_content(R"({"message":"Internal error"})", "application/json");
    });
}

int GuardedServer::bindLoopback(int port) {
    constexpr const char* kLoopback = "127.0.0.1";
    const int bound = port == 0 ? bind_to_any_port(kLoopback) : (bind_to_port(kLoopback, port) ? port : 0);
    if (bound <= 0)
        return 0;
    // httplib listens with a queue of five; a burst of clients beyond that would wait for the kernel to
    // retry their connections, a second or more each. Listening again only deepens the queue.
    ::listen(svr_sock_, SOMAXCONN);
    return bound;
}

} // namespace tromo::devstack
