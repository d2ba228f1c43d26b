#pragma once

#include <any>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/Assets.h"
#include "platform/content/ContentEntry.h"
#include "platform/content/ContentRequest.h"
#include "platform/engine/Event.h"
#include "platform/engine/Operation.h"
#include "platform/engine/Scene.h"

namespace tromo::platform {

class HttpClient;

namespace detail {
struct CatalogueCore;
}

// A load of one content item (or of all items under a label). It stays valid until released; the
// catalogue drops an item when the last load of it has been released. Loads of a catalogue that has
// gone away read as invalid.
template <class T> class AssetHandle {
public:
    AssetHandle() = default;

    bool isValid() const { return state_ && !state_->released && !state_->owner.expired(); }
    bool isDone() const { return state_ && state_->operation.isDone(); }
    bool succeeded() const { return state_ && state_->operation.succeeded(); }
    const T* result() const { return succeeded() ? state_->operation.value().get() : nullptr; }
    std::shared_ptr<const T> shared() const { return succeeded() ? state_->operation.value() : nullptr; }
    const Error& error() const { return state_ ? state_->operation.error() : Operation<int>().error(); }
    Operation<std::shared_ptr<const T>> operation() const {
        return state_ ? state_->operation : Operation<std::shared_ptr<const T>>();
    }
    const std::string& key() const {
        static const std::string none;
        return state_ ? state_->key : none;
    }
    void release();

private:
    friend class ContentCatalogue;
    struct State {
        Operation<std::shared_ptr<const T>> operation;
        std::weak_ptr<detail::CatalogueCore> owner;
        std::string key;
        bool released = false;
    };
    std::shared_ptr<State> state_;
};

// What catalogue initialisation returns: the catalogue it started and every key it knows.
struct ResourceLocator {
    std::string locatorId;
    std::vector<std::string> keys;
};

namespace detail {
struct CatalogueRemote; // downloads, cache and updates; ContentCatalogue.cpp

struct CatalogueCore {
    struct Cached {
        std::shared_ptr<const void> item;
        int loads = 0;
    };
    std::filesystem::path root;
    std::vector<ContentEntry> entries;
    std::vector<ContentBundle> bundles;
    std::map<std::string, std::size_t, std::less<>> byKey;
    std::map<std::string, std::vector<std::size_t>, std::less<>> byLabel;
    std::map<std::string, Cached, std::less<>> cache;
    // Loads the catalogue itself holds for as long as it lives, by key (AssetHandle<T> of their type).
    std::map<std::string, std::any, std::less<>> kept;
    std::vector<std::function<void()>> pending;
    bool initialized = false;
    std::unique_ptr<CatalogueRemote> remote;

    CatalogueCore();
    ~CatalogueCore();

    void releaseLoad(const std::string& key) {
        auto it = cache.find(key);
        if (it != cache.end() && --it->second.loads <= 0) cache.erase(it);
    }
    const ContentEntry* find(std::string_view key) const;
    // The bytes of an entry's file: from the content folder, or from its downloaded bundle.
    Result<std::string> readEntry(const ContentEntry& entry);
};
} // namespace detail

template <class T> void AssetHandle<T>::release() {
    if (!isValid()) return;
    state_->released = true;
    if (auto core = state_->owner.lock()) core->releaseLoad(state_->key);
}

// Addressable content by key and label, described by the content folder's catalog.json (CatalogueData.h).
// Entries of the built-in bundle are read from the content folder; entries of a remote bundle load only
// once their bundle has been downloaded from the content host into the cache folder, where it lands
// whole or not at all (checked against the catalogue's size and SHA-256, written under a temporary name
// and renamed). Loads never download: a load of content that is not on the device fails.
//
// Every request is asynchronous: it completes in a later frame, on the main thread.
class ContentCatalogue {
public:
    struct Options {
        std::filesystem::path contentRoot;
        // Where downloaded bundles and an updated catalogue are kept; empty: nowhere, so remote content
        // cannot be fetched. Layout: catalog.json and catalog.base (the hash of the shipped catalogue it
        // was updated from), bundles/NAME-HASH16.bundle; "*.part" files only while they are written.
        std::filesystem::path cacheDir;
        // The content host: catalog.hash, catalog.json and the remote bundles' files are found under it.
        std::string hostUrl;
        HttpClient* http = nullptr;
        // A transfer from the content host that moves next to nothing for this many seconds is given up
        // as a connection error, so a download that stops never leaves the user waiting without a word.
        int stallSeconds = 5;
    };

    // Only the content folder, no content host.
    explicit ContentCatalogue(std::filesystem::path contentRoot);
    explicit ContentCatalogue(Options options);
    ~ContentCatalogue();
    ContentCatalogue(const ContentCatalogue&) = delete;
    ContentCatalogue& operator=(const ContentCatalogue&) = delete;

    // Reads the catalogue (the updated one in the cache, when it was updated from the catalogue this
    // content folder ships); the result is its locator. Later calls answer with the same catalogue.
    Operation<ResourceLocator> initialize();
    bool isInitialized() const { return core_->initialized; }
    // The current catalogue's locator (valid once initialised).
    ResourceLocator locator() const;

    // The names of the catalogues for which the content host has a newer version ("main", or none).
    ContentRequest<std::vector<std::string>> checkForCatalogUpdates();
    // Fetches and switches to the newer versions of the named catalogues; the result is their locators.
    // A catalogue that is malformed, cut short or does not match the hash the check saw is rejected.
    ContentRequest<std::vector<ResourceLocator>> updateCatalogs(std::vector<std::string> catalogs);

    // The bytes still to fetch for everything the names (keys or labels) resolve to, each remote bundle
    // counted once. Names the catalogue does not know are logged and add nothing.
    ContentRequest<std::uint64_t> getDownloadSize(std::vector<std::string> keysOrLabels);
    std::uint64_t downloadSizeNow(const std::vector<std::string>& keysOrLabels) const;
    // Fetches every remote bundle that the names resolve to (one union) and is not on the device yet.
    ContentRequest<Done> downloadDependencies(std::vector<std::string> keysOrLabels);

    const ContentEntry* find(std::string_view key) const { return core_->find(key); }
    std::vector<const ContentEntry*> withLabel(std::string_view label) const;
    const std::vector<ContentEntry>& entries() const { return core_->entries; }
    const std::vector<ContentBundle>& bundles() const { return core_->bundles; }
    const ContentBundle* bundleOf(const ContentEntry& entry) const;
    // Whether an entry's file can be read now: built-in, or its bundle downloaded.
    bool isOnDevice(const ContentEntry& entry) const;
    // Where a remote bundle is kept once downloaded.
    std::filesystem::path cachedBundlePath(const ContentBundle& bundle) const;
    const std::filesystem::path& cacheDir() const;

    template <class T> AssetHandle<T> load(std::string key);
    // A load the catalogue keeps for as long as it lives: the first call starts it, later calls give
    // the same one, so the content is read once per run. One that fails is forgotten, so that a later
    // call tries again.
    template <class T> AssetHandle<T> loadKept(std::string key);
    bool isKept(std::string_view key) const { return core_->kept.find(key) != core_->kept.end(); }
    // Every item under the label, in catalogue order; `onItem` is called as each one arrives.
    template <class T>
    AssetHandle<std::vector<std::shared_ptr<const T>>> loadByLabel(std::string label,
                                                                   std::function<void(const T&)> onItem = {});
    // Loads a scene by key. Single mode replaces every open scene (persistent objects stay).
    AssetHandle<SceneInstance> loadScene(std::string key, LoadSceneMode mode);

    template <class T> static void release(AssetHandle<T>& handle) { handle.release(); }

    // The file of a built-in entry in the content folder.
    std::filesystem::path pathOf(const ContentEntry& entry) const { return core_->root / entry.path; }

private:
    template <class T> Result<std::shared_ptr<const T>> decodeEntry(const ContentEntry& entry);
    void runPending();

    std::shared_ptr<detail::CatalogueCore> core_;
    Subscription frameHook_;
};

template <class T>
Result<std::shared_ptr<const T>> ContentCatalogue::decodeEntry(const ContentEntry& entry) {
    if (auto it = core_->cache.find(entry.key); it != core_->cache.end()) {
        return std::static_pointer_cast<const T>(it->second.item);
    }
    auto bytes = core_->readEntry(entry);
    if (!bytes) return bytes.error();
    auto decoded = T::fromContent(entry, *bytes);
    if (!decoded) return decoded.error();
    return std::make_shared<const T>(std::move(decoded.value()));
}

template <class T> AssetHandle<T> ContentCatalogue::load(std::string key) {
    AssetHandle<T> handle;
    handle.state_ = std::make_shared<typename AssetHandle<T>::State>();
    handle.state_->owner = core_;
    handle.state_->key = key;
    Promise<std::shared_ptr<const T>> promise;
    handle.state_->operation = promise.operation();
    core_->pending.push_back([this, key, promise, state = handle.state_]() mutable {
        const ContentEntry* entry = find(key);
        auto decoded = entry ? decodeEntry<T>(*entry) : Error::notFound("no content under the key " + key);
        if (!decoded) {
            promise.reject(decoded.error());
            return;
        }
        std::shared_ptr<const T> item = std::move(decoded.value());
        if (!state->released) {
            auto& cached = core_->cache[key];
            cached.item = item;
            ++cached.loads;
        }
        promise.resolve(std::move(item));
    });
    return handle;
}

template <class T> AssetHandle<T> ContentCatalogue::loadKept(std::string key) {
    if (auto it = core_->kept.find(key); it != core_->kept.end()) {
        if (const auto* held = std::any_cast<AssetHandle<T>>(&it->second)) return *held;
    }
    AssetHandle<T> handle = load<T>(key);
    core_->kept[key] = handle;
    handle.operation().then([weak = std::weak_ptr(core_), key](const Operation<std::shared_ptr<const T>>& op) {
        if (auto core = weak.lock(); core && op.failed()) core->kept.erase(key);
    });
    return handle;
}

template <class T>
AssetHandle<std::vector<std::shared_ptr<const T>>>
ContentCatalogue::loadByLabel(std::string label, std::function<void(const T&)> onItem) {
    using List = std::vector<std::shared_ptr<const T>>;
    AssetHandle<List> handle;
    handle.state_ = std::make_shared<typename AssetHandle<List>::State>();
    handle.state_->owner = core_;
    handle.state_->key = "label:" + label;
    Promise<std::shared_ptr<const List>> promise;
    handle.state_->operation = promise.operation();
    core_->pending.push_back([this, label, promise, onItem]() mutable {
        auto list = std::make_shared<List>();
        for (const ContentEntry* entry : withLabel(label)) {
            auto item = decodeEntry<T>(*entry);
            if (!item) {
                promise.reject(item.error().within(entry->key));
                return;
            }
            list->push_back(*item);
            if (onItem) onItem(**item);
        }
        promise.resolve(std::move(list));
    });
    return handle;
}

} // namespace tromo::platform
