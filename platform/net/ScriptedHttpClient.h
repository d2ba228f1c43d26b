#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/net/HttpClient.h"

namespace tromo::platform {

// The HTTP client of headless tests: replies come from a script, never from the network, and arrive
// in the frame after the request (or later, see `replyDelayFrames`). A request nothing answers ends as
// a connection error, as it would with no network. Bodies are streamed to `HttpRequest::onBody` in
// pieces, the way the real client hands them over.
class ScriptedHttpClient final : public HttpClient {
public:
    // A handler answers the requests it knows and returns none for the rest.
    using Handler = std::function<std::optional<HttpResponse>(const HttpRequest&)>;

    // Needs the running engine, whose frames deliver the replies.
    ScriptedHttpClient();

    Operation<HttpResponse> send(HttpRequest request) override;

    // Answers the next request with this method and URL (a URL ending in "*" matches by prefix). Replies
    // scripted once are used before the standing ones and handlers, in the order they were added.
    void replyOnce(std::string method, std::string url, HttpResponse response);
    // Answers every such request.
    void reply(std::string method, std::string url, HttpResponse response);
    void addHandler(Handler handler);
    // Answers GET requests under `urlPrefix` with the files under `folder` (404 for the missing ones).
    void serveFolder(std::string urlPrefix, std::filesystem::path folder);

    // Every request made so far, in order.
    const std::vector<HttpRequest>& requests() const { return requests_; }
    // The requests whose URL contains the fragment.
    std::size_t countRequests(std::string_view urlFragment) const;

    int replyDelayFrames = 1;
    std::size_t bodyChunkBytes = 64 * 1024;

    static HttpResponse ok(std::string body, long status = 200);
    static HttpResponse withStatus(long status, std::string body = {});
    static HttpResponse connectionError(std::string why = "scripted connection error");

private:
    struct Rule {
        std::string method;
        std::string url;
        HttpResponse response;
        bool once = false;
        bool used = false;
    };
    struct Pending {
        HttpRequest request;
        HttpResponse response;
        Promise<HttpResponse> promise;
        int framesLeft = 1;
    };
    HttpResponse answer(const HttpRequest& request);
    void deliver();

    std::vector<Rule> rules_;
    std::vector<Handler> handlers_;
    std::vector<HttpRequest> requests_;
    std::deque<Pending> pending_;
    Subscription frameHook_;
};

} // namespace tromo::platform
