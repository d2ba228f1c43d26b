#include "platform/net/CurlHttpClient.h"

#include <chrono>
#include <cstring>
#include <mutex>

#include <curl/curl.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace tromo::platform {

namespace {

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// No answer at all: the host was not reached, its name not resolved, or the time ran out.
bool isConnectionFailure(CURLcode code, long status) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_GOT_NOTHING:
        return true;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return status == 0; // broken before any answer arrived
    default:
        return false;
    }
}

} // namespace

struct CurlHttpClient::Transfer {
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    HttpRequest request;
    HttpResponse response;
    Promise<HttpResponse> promise;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool abortedByReceiver = false;
    bool added = false; // handed to the multi handle

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }

    static size_t onBody(char* data, size_t size, size_t count, void* self) {
        auto& t = *static_cast<Transfer*>(self);
        const size_t bytes = size * count;
        const std::string_view chunk(data, bytes);
        if (t.request.onBody) {
            if (!t.request.onBody(chunk)) {
                t.abortedByReceiver = true;
                return 0; // makes curl end the transfer with a write error
            }
        } else {
            t.response.body.append(chunk);
        }
        return bytes;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* self) {
        auto& t = *static_cast<Transfer*>(self);
        const size_t bytes = size * count;
        std::string_view line(data, bytes);
        if (line.starts_with("HTTP/")) {
            t.response.headers.clear(); // a new reply (after a 100 Continue) starts over
            return bytes;
        }
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) return bytes;
        auto trim = [](std::string_view s) {
            while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
            while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' '))
                s.remove_suffix(1);
            return s;
        };
        t.response.headers.emplace_back(std::string(trim(line.substr(0, colon))),
                                        std::string(trim(line.substr(colon + 1))));
        return bytes;
    }
};

CurlHttpClient::CurlHttpClient(Options options) : options_(options) {
    initialiseCurlOnce();
    multi_ = curl_multi_init();
    if (!multi_) Log::error("http: cannot start libcurl; every request will fail");
    frameHook_ = Engine::current().onPhase(FramePhase::Completions, [this] { poll(); });
}

CurlHttpClient::~CurlHttpClient() {
    frameHook_.reset();
    for (auto& t : transfers_) {
        if (t->added) curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
    }
    transfers_.clear();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

Operation<HttpResponse> CurlHttpClient::send(HttpRequest request) {
    auto transfer = std::make_unique<Transfer>();
    Transfer& t = *transfer;
    t.request = std::move(request);
    auto operation = t.promise.operation();

    // Requests that cannot be sent still complete in a later frame, like every other outcome.
    auto refuse = [&](std::string why) {
        t.response.outcome = HttpOutcome::Other;
        t.response.error = std::move(why);
        transfers_.push_back(std::move(transfer));
        return operation;
    };
    for (const auto& [name, value] : t.request.headers) {
        // A line break in a header would let the text write headers of its own.
        if (name.empty() || hasLineBreak(name) || hasLineBreak(value) || name.find(':') != std::string::npos)
            return refuse("a request header is malformed");
    }
    if (hasLineBreak(t.request.method) || t.request.method.empty())
        return refuse("the request method is malformed");
    t.easy = multi_ ? curl_easy_init() : nullptr;
    if (!t.easy) return refuse("libcurl is not available");

    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, t.request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "tromo-hvl");
    // Larger pieces for large bodies: fewer callbacks per megabyte (curl's default is 16 KiB). A body
    // streamed to its receiver comes in pieces of up to 1 MiB, which it can write out as they are.
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, t.request.onBody ? 1024L * 1024 : 256L * 1024);
    if (t.request.timeoutSeconds > 0) {
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(t.request.timeoutSeconds * 1000.0));
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.request.timeoutSeconds * 1000.0));
    }
    if (t.request.stallSeconds > 0) {
        // curl's low-speed limit. It averages the speed over the last five seconds, so a transfer that
        // was flowing fast and then stops dead is seen as stalled up to five seconds later than one
        // that never got going. It ends the transfer with a time-out, a connection error.
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, HttpRequest::kStalledBytesPerSecond);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(t.request.stallSeconds));
    }
    if (t.request.method == "GET" && t.request.body.empty()) {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (t.request.method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        if (t.request.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, t.request.method.c_str());
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.request.body.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.request.body.size()));
    }
    bool hasContentType = false;
    for (const auto& [name, value] : t.request.headers) {
        hasContentType = hasContentType || strcasecmp(name.c_str(), "Content-Type") == 0;
        t.headerList = curl_slist_append(t.headerList, (name + ": " + value).c_str());
    }
    // curl would otherwise add a form content type to bodies and wait for "100 Continue" on large ones.
    if (!hasContentType && !t.request.body.empty())
        t.headerList = curl_slist_append(t.headerList, "Content-Type: application/octet-stream");
    t.headerList = curl_slist_append(t.headerList, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
    // Handed to curl by the next poll: a request sent from a body callback must not reach into the multi
    // handle while it is working.
    transfers_.push_back(std::move(transfer));
    return operation;
}

void CurlHttpClient::poll() {
    if (transfers_.empty()) return;
    auto* multi = static_cast<CURLM*>(multi_);
    std::vector<std::unique_ptr<Transfer>> ended;
    for (auto& t : transfers_) {
        if (t->easy && !t->added) {
            if (curl_multi_add_handle(multi, t->easy) == CURLM_OK) {
                t->added = true;
            } else {
                curl_easy_cleanup(t->easy);
                t->easy = nullptr;
                t->response.error = "libcurl refused the request";
            }
        }
        // Requests refused at sending end here, in the frame after they were made.
        if (!t->easy) ended.push_back(std::move(t));
    }
    std::erase(transfers_, nullptr);

    if (multi && !transfers_.empty()) {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(options_.waitWhileBusyMs);
        int running = 0;
        for (;;) {
            curl_multi_perform(multi, &running);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (running == 0 || left.count() <= 0) break;
            curl_multi_poll(multi, nullptr, 0, static_cast<int>(left.count()), nullptr);
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            for (auto& t : transfers_) {
                if (t && t->easy == message->easy_handle) {
                    finish(*t, message->data.result);
                    curl_multi_remove_handle(multi, t->easy);
                    ended.push_back(std::move(t));
                    break;
                }
            }
        }
        std::erase(transfers_, nullptr);
    }
    // Completions run last: they may send new requests, which must not disturb the loop above.
    for (auto& t : ended) t->promise.resolve(std::move(t->response));
}

void CurlHttpClient::finish(Transfer& t, int result) {
    const auto code = static_cast<CURLcode>(result);
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    HttpResponse& r = t.response;
    r.status = status;
    if (code == CURLE_OK) {
        r.outcome = status > 0 && status < 400 ? HttpOutcome::Success : HttpOutcome::Other;
        if (!r.succeeded()) r.error = "HTTP status " + std::to_string(status);
        return;
    }
    r.outcome = isConnectionFailure(code, status) ? HttpOutcome::ConnectionError : HttpOutcome::Other;
    if (t.abortedByReceiver)
        r.error = "the transfer was ended by its receiver";
    else
        r.error = t.errorBuffer[0] ? std::string(t.errorBuffer) : std::string(curl_easy_strerror(code));
}

} // namespace tromo::platform
