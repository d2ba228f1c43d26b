/*
 * Keeps collections in memory and answers reads from them once per frame, with no network. Read
 * and listen calls only queue work: one-time reads go to pendingReads and listeners to a list, and
 * onFrame, hooked to the engine's Completions phase, serves both, reads before listeners. The data
 * and the failure text are looked up at that moment, so changes made between a call and the next
 * frame count. Subscriptions hold the shared Core weakly and can outlive the database.
 */
#include "platform/clouddb/FakeCloudDatabase.h"

#include "platform/clouddb/ListenerHealth.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tromo::platform {

struct FakeCloudDatabase::Core {
    struct Listener {
        std::uint64_t id = 0;
        std::string collection;
        std::function<void(const CloudSnapshot&)> onSnapshot;
        std::function<void(const std::string&)> onError;
        std::optional<CloudSnapshot> last;
        ListenerHealth health;
        bool removed = false;
    };

    std::map<std::string, std::map<std::string, CloudMap>> collections;
    std::vector<std::pair<std::string, Promise<CloudSnapshot>>> pendingReads;
    std::vector<std::shared_ptr<Listener>> listeners;
    std::uint64_t nextId = 1;
    // Borrowed from the owning database's public `failure` member, so a test can change the text
    // at any time and the next frame sees it. The constructor sets it before the frame hook, as
    // onFrame dereferences it.
    std::string* failure = nullptr;
    int reads = 0;
    Subscription frameHook;

    // An unknown collection gives an empty snapshot rather than an error. The map yields documents
    // in ascending id order, so the same data gives the same list whatever order it was inserted
    // in.
    CloudSnapshot snapshot(const std::string& collection) const {
        CloudSnapshot s;
        s.collection = collection;
        if (auto it = collections.find(collection); it != collections.end()) {
            for (const auto& [id, fields] : it->second)
                s.documents.push_back(CloudDocument{id, fields, std::nullopt});
        }
        return s;
    }

    void onFrame() {
        // Taken out first, so a read that a callback starts here lands in the emptied queue and is
        // answered next frame.
        auto answering = std::move(pendingReads);
        pendingReads.clear();
        for (auto& [collection, promise] : answering) {
            ++reads;
            if (!isValidCollectionId(collection))
                promise.reject(Error::client("cannot read " + collection + ": not a collection id"));
            else if (!failure->empty())
                promise.reject(Error::connection("cannot read " + collection + ": " + *failure));
            else
                promise.resolve(snapshot(collection));
        }
        // Iterates over a copy, since a callback may add or remove listeners; the `removed` flag
        // makes the loop skip a listener dropped earlier in this pass although the copy still
        // holds it.
        auto current = listeners;
        for (auto& l : current) {
            if (l->removed)
                continue;
            if (!failure->empty()) {
                const auto onError = l->onError;
                l->health.readFailed("listening to " + l->collection + ": " + *failure, onError);
                // `last` stays as it was, so an unchanged collection is not delivered again after
                // the failure ends.
                continue;
            }
            l->health.readSucceeded(l->collection);
            CloudSnapshot now = snapshot(l->collection);
            // Compares contents, not edits: a document that is changed and then set back between
            // two frames gives no delivery. With no `last` yet, the first snapshot goes out even
            // when empty.
            if (l->last && *l->last == now)
                continue;
            ++reads;
            l->last = std::move(now);
            if (auto onSnapshot = l->onSnapshot)
                onSnapshot(*l->last);
        }
    }
};

FakeCloudDatabase::FakeCloudDatabase() : core_(std::make_shared<Core>()) {
    core_->failure = &failure;
    if (Engine* engine = Engine::find())
        core_->frameHook =
            engine->onPhase(FramePhase::Completions, [core = core_.get()] { core->onFrame(); });
    else
        Log::error("the fake cloud database needs a running engine");
}

FakeCloudDatabase::~FakeCloudDatabase() = default;

void FakeCloudDatabase::setDocument(const std::string& collection, const std::string& id, CloudMap fields) {
    core_->collections[collection][id] = std::move(fields);
}

void FakeCloudDatabase::setDocument(const std::string& collection, const std::string& id,
                                    const nlohmann::json& plainFields) {
    const CloudValue value = CloudValue::fromPlainJson(plainFields);
    if (const CloudMap* fields = value.asMap())
        setDocument(collection, id, *fields);
    else
        Log::error("fake cloud database: the fields of " + collection + "/" + id + " are not an object");
}

void FakeCloudDatabase::removeDocument(const std::string& collection, const std::string& id) {
    // Erasing the last document leaves an empty collection, which reads the same as one that was
    // never there.
    if (auto it = core_->collections.find(collection); it != core_->collections.end())
        it->second.erase(id);
}

void FakeCloudDatabase::clear(const std::string& collection) {
    core_->collections.erase(collection);
}

int FakeCloudDatabase::reads() const {
    return core_->reads;
}

Operation<CloudSnapshot> FakeCloudDatabase::getCollection(std::string collection) {
    Promise<CloudSnapshot> promise;
    core_->pendingReads.emplace_back(std::move(collection), promise);
    return promise.operation();
}

Subscription FakeCloudDatabase::listenCollection(std::string collection,
                                                 std::function<void(const CloudSnapshot&)> onSnapshot,
                                                 std::function<void(const std::string&)> onError) {
    if (!isValidCollectionId(collection)) {
        Log::error("cloud database: cannot listen to \"" + collection + "\": not a collection id");
        return {};
    }
    auto listener = std::make_shared<Core::Listener>();
    listener->id = core_->nextId++;
    listener->collection = std::move(collection);
    listener->onSnapshot = std::move(onSnapshot);
    listener->onError = std::move(onError);
    core_->listeners.push_back(listener);
    return Subscription([weak = std::weak_ptr<Core>(core_), id = listener->id] {
        auto core = weak.lock();
        if (!core)
            return;
        for (auto& l : core->listeners) {
            if (l->id == id)
                l->removed = true;
        }
        std::erase_if(core->listeners, [](const auto& l) { return l->removed; });
    });
}

std::shared_ptr<CloudApp> FakeCloudDatabase::makeApp(FakeCloudDatabase*& database) {
    auto owned = std::make_unique<FakeCloudDatabase>();
    // Ownership moves to the app below, so this pointer is good only while the app lives.
    database = owned.get();
    CloudOptions options;
    options.projectId = "tromo-test";
    options.endpoint = "http://127.0.0.1:1/docdb/";
    return std::make_shared<CloudApp>(std::move(options), std::move(owned));
}

} // namespace tromo::platform
