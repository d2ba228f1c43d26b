/*
 * Plays the network's part from a script: the answer to a request is chosen the moment it is sent,
 * but held in a queue until its frame count runs out in the Completions phase. The choice goes
 * through single-use rules, then standing rules, then handlers, and ends in a connection error
 * when none of them answers. Served folders are just another handler, so scripted rules take
 * precedence over them. Each request is logged before it is answered, which lets tests inspect the
 * unanswered ones too.
 */
#include "platform/engine/Files.h"
#include "platform/net/ScriptedHttpClient.h"

#include <fstream>
#include <sstream>

#include "platform/engine/Engine.h"

namespace tromo::platform {

namespace {
bool urlMatches(const std::string& pattern, const std::string& url) {
    if (pattern.ends_with('*'))
        return url.starts_with(std::string_view(pattern).substr(0, pattern.size() - 1));
    return pattern == url;
}
} // namespace

ScriptedHttpClient::ScriptedHttpClient() {
    frameHook_ = Engine::current().onPhase(FramePhase::Completions, [this] { deliver(); });
}

HttpResponse ScriptedHttpClient::ok(std::string body, long status) {
    HttpResponse r;
    r.outcome = HttpOutcome::Success;
    r.status = status;
    r.body = std::move(body);
    return r;
}

HttpResponse ScriptedHttpClient::withStatus(long status, std::string body) {
    HttpResponse r = ok(std::move(body), status);
    // Only 400 and above overturn the success set by ok(), so a 304 still counts as succeeded.
    if (status >= 400) {
        r.outcome = HttpOutcome::Other;
        r.error = "HTTP status " + std::to_string(status);
    }
    return r;
}

HttpResponse ScriptedHttpClient::connectionError(std::string why) {
    HttpResponse r;
    r.outcome = HttpOutcome::ConnectionError;
    r.error = std::move(why);
    return r;
}

void ScriptedHttpClient::replyOnce(std::string method, std::string url, HttpResponse response) {
    rules_.push_back({std::move(method), std::move(url), std::move(response), true, false});
}

void ScriptedHttpClient::reply(std::string method, std::string url, HttpResponse response) {
    rules_.push_back({std::move(method), std::move(url), std::move(response), false, false});
}

void ScriptedHttpClient::addHandler(Handler handler) {
    handlers_.push_back(std::move(handler));
}

void ScriptedHttpClient::serveFolder(std::string urlPrefix, std::filesystem::path folder) {
    addHandler([prefix = std::move(urlPrefix),
                folder = std::move(folder)](const HttpRequest& request) -> std::optional<HttpResponse> {
        // None lets a later handler try; the 404s below are final for everything under the prefix.
        if (request.method != "GET" || !request.url.starts_with(prefix)) return std::nullopt;
        const std::filesystem::path relative(request.url.substr(prefix.size()));
        // Joining an absolute path would replace the folder instead of extending it. The prefix
        // therefore needs its trailing slash: with "x/files", the URL "x/files/a" leaves "/a" and
        // gets a 404.
        if (relative.is_absolute()) return withStatus(404);
        // Compared by path component, so "a..b" passes while "a/../b" is refused.
        for (const auto& part : relative) {
            if (part == "..") return withStatus(404);
        }
        if (relative.empty()) return withStatus(404);
        auto bytes = readFile(folder / relative);
        if (!bytes) return withStatus(404);
        return ok(std::move(*bytes));
    });
}

std::size_t ScriptedHttpClient::countRequests(std::string_view urlFragment) const {
    std::size_t n = 0;
    for (const auto& r : requests_) n += r.url.find(urlFragment) != std::string::npos ? 1 : 0;
    return n;
}

HttpResponse ScriptedHttpClient::answer(const HttpRequest& request) {
    // Two passes let a single-use rule win over a standing one that was added earlier. Within a
    // pass the first match wins.
    for (const bool once : {true, false}) {
        for (auto& rule : rules_) {
            if (rule.once != once || rule.used || rule.method != request.method ||
                !urlMatches(rule.url, request.url))
                continue;
            rule.used = rule.once;
            return rule.response;
        }
    }
    for (auto& handler : handlers_) {
        if (auto response = handler(request)) return *response;
    }
    return connectionError("no scripted reply for " + request.method + " " + request.url);
}

Operation<HttpResponse> ScriptedHttpClient::send(HttpRequest request) {
    requests_.push_back(request);
    Pending p;
    p.response = answer(request);
    p.request = std::move(request);
    p.framesLeft = replyDelayFrames;
    // Taken before the promise moves into the queue along with its request.
    auto operation = p.promise.operation();
    pending_.push_back(std::move(p));
    return operation;
}

void ScriptedHttpClient::deliver() {
    // Due entries leave the queue before any receiver runs, because a receiver may call send(),
    // which appends to pending_ and would invalidate the iterator.
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        // A delay of 1 is due at the next delivery, 3 at the third; zero or less acts like 1.
        if (--it->framesLeft <= 0) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& p : due) {
        HttpResponse response = std::move(p.response);
        if (p.request.onBody) {
            // Streamed as the real client does: the body goes to the receiver, not into the reply.
            const std::string body = std::move(response.body);
            response.body.clear();
            // A body of 150000 bytes in pieces of 65536 arrives as 65536, 65536 and 18928; an
            // empty body makes no call at all.
            for (std::size_t at = 0; at < body.size(); at += bodyChunkBytes) {
                if (!p.request.onBody(std::string_view(body).substr(at, bodyChunkBytes))) {
                    response.outcome = HttpOutcome::Other;
                    response.error = "the transfer was ended by its receiver";
                    break;
                }
            }
        }
        p.promise.resolve(std::move(response));
    }
}

} // namespace tromo::platform
