/*
 * Reads collections over HTTP and polls them for listeners. Both one-time and polled reads go
 * through Core::read, which builds the address and lets requestPage chain one request per page
 * until a reply carries no next token; the gathered snapshot then settles a promise. getCollection
 * passes that result on, while startListenRead compares it with the last one delivered and sets
 * the time of the next poll. Core::onFrame runs deferred failures and starts the polls that are
 * due, so repeated polling needs an engine.
 */
#include "platform/clouddb/RestCloudDatabase.h"

#include "platform/clouddb/CloudPage.h"
#include "platform/clouddb/ListenerHealth.h"
#include "platform/engine/Hex.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/net/HttpClient.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

namespace tromo::platform {

using nlohmann::json;

namespace {

constexpr int kMaxPages = 10000;

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Percent-encodes everything but the characters that `keep` lets through.
template <class Keep> std::string percentEncode(std::string_view text, Keep keep) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // `char` may be signed, so bytes from 0x80 up are converted before they are classified and
        // written as hex. Each byte of a UTF-8 character is encoded by itself: the two bytes C3 A9
        // become %C3%A9.
        const auto c = static_cast<unsigned char>(ch);
        if (keep(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            appendHexByte(out, c, HexLetters::Upper);
        }
    }
    return out;
}

// One path segment: "/" and "?" never pass, so a name cannot step into another path.
std::string encodeSegment(std::string_view text) {
    return percentEncode(text, [](unsigned char c) {
        return isUnreserved(c) || c == '(' || c == ')' || c == '!' || c == '$' || c == '\'' || c == '*' ||
               c == ',' || c == ';' || c == '=' || c == ':' || c == '@';
    });
}

// Stricter than a path segment, because "&", "=" and "+" have a meaning in a query: a page token
// "a+b=" becomes "a%2Bb%3D".
std::string encodeQueryValue(std::string_view text) {
    return percentEncode(text, isUnreserved);
}

// Why a read failed, from the reply: the database's own error message when it sent one.
std::string describeFailure(const HttpResponse& response) {
    if (response.outcome == HttpOutcome::ConnectionError)
        return "cannot reach the database" + (response.error.empty() ? std::string() : ": " + response.error);
    if (response.status != 0)
        return describeCloudError(response.status, response.body);
    return response.error.empty() ? std::string("the request failed") : response.error;
}

struct ReadResult {
    CloudSnapshot snapshot;
    std::vector<std::string> problems;
};

void logProblems(const std::vector<std::string>& problems, const std::string& collection) {
    for (const auto& line : problems)
        Log::warning("cloud database: " + collection + ": " + line);
}

} // namespace

struct RestCloudDatabase::Core : std::enable_shared_from_this<Core> {
    struct Listener {
        std::uint64_t id = 0;
        std::string collection;
        std::function<void(const CloudSnapshot&)> onSnapshot;
        std::function<void(const std::string&)> onError;
        float nextRead = 0;
        // True from the start of a read until it settles; onFrame skips the listener meanwhile, so
        // its reads do not overlap.
        bool reading = false;
        // Tells whether `last` holds a real result, so the first successful read is handed on
        // without a comparison, even for an empty collection.
        bool delivered = false;
        bool removed = false;
        ListenerHealth health;
        CloudSnapshot last;
    };

    // One collection read, page by page.
    struct PageRead {
        std::string url;
        HttpClient* http = nullptr;
        double timeoutSeconds = 30;
        ReadResult result;
        std::set<std::string> tokens;
        int pages = 0;
        Promise<ReadResult> promise;
    };

    CloudOptions options;
    HttpClient* http = nullptr;
    std::vector<std::shared_ptr<Listener>> listeners;
    std::vector<std::function<void()>> deferred;
    std::uint64_t nextId = 1;
    Subscription frameHook;
    bool warnedNoEngine = false;

    // read() asks once per collection read, so all pages of a read use the same client even if the
    // service changes in between.
    HttpClient* client() const { return http ? http : services().http; }

    static float now() {
        Engine* engine = Engine::find();
        return engine ? engine->clock().unscaledTime : 0.0f;
    }

    // Called at each listen and each deferred failure, not at construction, so a database made
    // before the engine gets its hook once one runs. The hook takes a plain `this`: a shared
    // pointer kept by the engine would keep the core alive, and with it the hook.
    void ensureFrameHook() {
        if (frameHook.connected())
            return;
        if (Engine* engine = Engine::find()) {
            frameHook = engine->onPhase(FramePhase::Completions, [this] { onFrame(); });
        } else if (!warnedNoEngine) {
            warnedNoEngine = true;
            Log::warning("cloud database: no engine runs, so listeners read only once");
        }
    }

    // Runs `work` in a later frame, or now when no engine runs.
    void defer(std::function<void()> work) {
        ensureFrameHook();
        if (frameHook.connected())
            deferred.push_back(std::move(work));
        else
            work();
    }

    void onFrame() {
        auto due = std::move(deferred);
        deferred.clear();
        for (auto& work : due)
            work();
        const float t = now();
        auto current = listeners;
        for (auto& l : current) {
            if (!l->removed && !l->reading && t >= l->nextRead)
                startListenRead(l);
        }
    }

    std::string collectionUrl(std::string_view collection) const {
        std::string base = options.endpoint;
        if (!base.empty() && base.back() != '/')
            base.push_back('/');
        return base + "v1/projects/" + encodeSegment(options.projectId) + "/databases/" +
               encodeSegment(options.databaseId) + "/documents/" + encodeSegment(collection);
    }

    Operation<ReadResult> read(const std::string& collection) {
        auto pageRead = std::make_shared<PageRead>();
        pageRead->result.snapshot.collection = collection;
        const auto operation = pageRead->promise.operation();
        if (!isValidCollectionId(collection)) {
            // Failures found before a request is sent go through defer(), so with an engine
            // running the caller can attach its handler first, as with a reply from the network.
            fail(pageRead, Error::client("not a collection id: \"" + collection + "\""));
            return operation;
        }
        pageRead->http = client();
        if (!pageRead->http) {
            fail(pageRead, Error::client("no HTTP client to reach the database"));
            return operation;
        }
        pageRead->url =
            collectionUrl(collection) + "?pageSize=" + std::to_string(std::max(1, options.pageSize));
        pageRead->timeoutSeconds = options.timeoutSeconds;
        requestPage(pageRead, {});
        return operation;
    }

    void fail(const std::shared_ptr<PageRead>& pageRead, Error error) {
        defer([pageRead, error = std::move(error)] { pageRead->promise.reject(error); });
    }

    // Static and holding only the PageRead, which the pending continuation keeps alive, so the
    // chain of pages does not depend on the core. Each reply sends the next request, so the
    // documents are appended in page order.
    static void requestPage(std::shared_ptr<PageRead> pageRead, const std::string& token) {
        HttpRequest request;
        request.method = "GET";
        request.url =
            pageRead->url + (token.empty() ? std::string() : "&pageToken=" + encodeQueryValue(token));
        request.timeoutSeconds = pageRead->timeoutSeconds;
        request.headers.emplace_back("Accept", "application/json");
        pageRead->http->send(std::move(request)).then([pageRead](const Operation<HttpResponse>& op) {
            if (!op.succeeded()) {
                pageRead->promise.reject(op.error());
                return;
            }
            const HttpResponse& response = op.value();
            // The operation can succeed and still carry a failed response, so the outcome is
            // checked separately from the operation.
            if (response.outcome != HttpOutcome::Success) {
                pageRead->promise.reject(Error::of(response.outcome == HttpOutcome::ConnectionError
                                                       ? Error::Kind::Connection
                                                       : Error::Kind::Service,
                                                   describeFailure(response)));
                return;
            }
            // Problems of all pages gather in one list; they do not fail the read unless parsing
            // the page itself fails.
            auto page = CloudPage::parse(response.body, pageRead->result.problems);
            if (!page.ok()) {
                pageRead->promise.reject(page.error());
                return;
            }
            for (auto& document : page.value().documents)
                pageRead->result.snapshot.documents.push_back(std::move(document));
            const std::string next = std::move(page.value().nextPageToken);
            if (next.empty()) {
                pageRead->promise.resolve(std::move(pageRead->result));
                return;
            }
            // A repeated token would make the read go round in circles, so it fails at once.
            // `pages` counts replies that named a further page: a read of 10000 pages still
            // succeeds when the last one has no token, and fails when it has one.
            if (!pageRead->tokens.insert(next).second || ++pageRead->pages >= kMaxPages) {
                pageRead->promise.reject(Error::badData("the reply's pages do not end"));
                return;
            }
            requestPage(pageRead, next);
        });
    }

    void startListenRead(const std::shared_ptr<Listener>& listener) {
        // Set before the read starts: if the read settled at once, setting it afterwards would
        // leave the listener marked as reading and it would not be polled again.
        listener->reading = true;
        read(listener->collection).then([weak = weak_from_this(), listener](const Operation<ReadResult>& op) {
            auto core = weak.lock();
            // The continuation holds the listener but the core only weakly; a result that arrives
            // after either was dropped is discarded.
            if (!core || listener->removed)
                return;
            listener->reading = false;
            // Counted from the end of the read, so a slow reply does not cause polls back to back:
            // with an interval of 5, a read that runs from 10 to 12 is followed by one in the
            // first frame at or after 17.
            listener->nextRead = now() + core->options.listenIntervalSeconds;
            if (!op.succeeded()) {
                // Copied first: the callback may drop the listener.
                const auto onError = listener->onError;
                listener->health.readFailed("listening to " + listener->collection + ": " + op.error().describe(),
                                            onError);
                return;
            }
            listener->health.readSucceeded(listener->collection);
            const ReadResult& result = op.value();
            // An unchanged result stops here, before logProblems, so the same problems are not
            // logged again at each poll.
            if (listener->delivered && result.snapshot == listener->last)
                return;
            listener->delivered = true;
            listener->last = result.snapshot;
            logProblems(result.problems, listener->collection);
            // The callback gets a reference to `last`, which the next delivery overwrites; a
            // callee that keeps the snapshot must copy it.
            if (auto onSnapshot = listener->onSnapshot)
                onSnapshot(listener->last);
        });
    }

    // The flag is set before the erase because onFrame's copy of the list and a read under way may
    // still hold the listener, and both check it.
    void remove(std::uint64_t id) {
        for (auto& l : listeners) {
            if (l->id == id)
                l->removed = true;
        }
        std::erase_if(listeners, [](const auto& l) { return l->removed; });
    }
};

RestCloudDatabase::RestCloudDatabase(CloudOptions options, HttpClient* http)
    : core_(std::make_shared<Core>()) {
    core_->options = std::move(options);
    core_->http = http;
}

RestCloudDatabase::~RestCloudDatabase() = default;

std::string RestCloudDatabase::collectionUrl(std::string_view collection) const {
    return core_->collectionUrl(collection);
}

std::size_t RestCloudDatabase::listenerCount() const {
    return core_->listeners.size();
}

Operation<CloudSnapshot> RestCloudDatabase::getCollection(std::string collection) {
    Promise<CloudSnapshot> promise;
    core_->read(collection).then([promise, collection](const Operation<ReadResult>& op) mutable {
        if (!op.succeeded()) {
            promise.reject(op.error().within("cannot read " + collection));
            return;
        }
        logProblems(op.value().problems, collection);
        promise.resolve(op.value().snapshot);
    });
    return promise.operation();
}

Subscription RestCloudDatabase::listenCollection(std::string collection,
                                                 std::function<void(const CloudSnapshot&)> onSnapshot,
                                                 std::function<void(const std::string&)> onError) {
    // An invalid id is only logged: `onError` is not called and the subscription returned is
    // empty.
    if (!isValidCollectionId(collection)) {
        Log::error("cloud database: cannot listen to \"" + collection + "\": not a collection id");
        return {};
    }
    core_->ensureFrameHook();
    auto listener = std::make_shared<Core::Listener>();
    listener->id = core_->nextId++;
    listener->collection = std::move(collection);
    listener->onSnapshot = std::move(onSnapshot);
    listener->onError = std::move(onError);
    core_->listeners.push_back(listener);
    core_->startListenRead(listener);
    return Subscription([weak = std::weak_ptr<Core>(core_), id = listener->id] {
        if (auto core = weak.lock())
            core->remove(id);
    });
}

} // namespace tromo::platform
