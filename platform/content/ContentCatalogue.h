#pragma once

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
#include "platform/engine/Event.h"
#include "platform/engine/Operation.h"
#include "platform/engine/Scene.h"

namespace tromo::platform {

namespace detail {
struct CatalogueCore;
}

// A load of one content item (or of all items under a label). It stays valid until released; the
// catalogue drops an item when the last load of it has been released. Loads of a catalogue that has
// gone away read as invalid.
template <class T>
class AssetHandle {
public:
    AssetHandle() = default;

    bool isValid() const { return state_ && !state_->released && !state_->owner.expired(); }
    bool isDone() const { return state_ && state_->operation.isDone(); }
    bool succeeded() const { return state_ && state_->operation.succeeded(); }
    const T* result() const { return succeeded() ? state_->operation.value().get() : nullptr; }
    std::shared_ptr<const T> shared() const { return succeeded() ? state_->operation.value() : nullptr; }
    const std::string& error() const { return state_ ? state_->operation.error() : Operation<int>().error(); }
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

namespace detail {
struct CatalogueCore {
    struct Cached {
        std::shared_ptr<const void> item;
        int loads = 0;
    };
    std::filesystem::path root;
    std::vector<ContentEntry> entries;
    std::map<std::string, Cached, std::less<>> cache;
    std::vector<std::function<void()>> pending;
    bool initialized = false;

    void releaseLoad(const std::string& key) {
        auto it = cache.find(key);
        if (it != cache.end() && --it->second.loads <= 0) cache.erase(it);
    }
};
} // namespace detail

template <class T>
void AssetHandle<T>::release() {
    if (!isValid()) return;
    state_->released = true;
    if (auto core = state_->owner.lock()) core->releaseLoad(state_->key);
}

// Addressable content by key and label, read from the content folder's catalog.json:
//
//   { "entries": [ { "key": "Login", "kind": "scene", "path": "scenes/Login.json", "labels": ["scenes"] } ] }
//
// Every load is asynchronous: it completes in a later frame, on the main thread.
class ContentCatalogue {
public:
    explicit ContentCatalogue(std::filesystem::path contentRoot);
    ~ContentCatalogue();
    ContentCatalogue(const ContentCatalogue&) = delete;
    ContentCatalogue& operator=(const ContentCatalogue&) = delete;

    // Reads the catalogue; the result is the locator of the content it describes.
    Operation<std::string> initialize();
    bool isInitialized() const { return core_->initialized; }

    const ContentEntry* find(std::string_view key) const;
    std::vector<const ContentEntry*> withLabel(std::string_view label) const;
    const std::vector<ContentEntry>& entries() const { return core_->entries; }

    template <class T>
    AssetHandle<T> load(std::string key);
    // Every item under the label, in catalogue order; `onItem` is called as each one arrives.
    template <class T>
    AssetHandle<std::vector<std::shared_ptr<const T>>> loadByLabel(std::string label,
                                                                   std::function<void(const T&)> onItem = {});
    // Loads a scene by key. Single mode replaces every open scene (persistent objects stay).
    AssetHandle<SceneInstance> loadScene(std::string key, LoadSceneMode mode, bool activateOnLoad = true,
                                         int priority = 100);

    template <class T>
    static void release(AssetHandle<T>& handle) {
        handle.release();
    }

    std::filesystem::path pathOf(const ContentEntry& entry) const { return core_->root / entry.path; }

private:
    template <class T>
    std::shared_ptr<const T> decodeEntry(const ContentEntry& entry, std::string& error);
    std::optional<std::string> readFile(const ContentEntry& entry, std::string& error) const;
    void runPending();

    std::shared_ptr<detail::CatalogueCore> core_;
    Subscription frameHook_;
};

template <class T>
std::shared_ptr<const T> ContentCatalogue::decodeEntry(const ContentEntry& entry, std::string& error) {
    if (auto it = core_->cache.find(entry.key); it != core_->cache.end()) {
        return std::static_pointer_cast<const T>(it->second.item);
    }
    auto bytes = readFile(entry, error);
    if (!bytes) return nullptr;
    auto decoded = T::fromContent(entry, *bytes, error);
    if (!decoded) return nullptr;
    return std::make_shared<const T>(std::move(*decoded));
}

template <class T>
AssetHandle<T> ContentCatalogue::load(std::string key) {
    AssetHandle<T> handle;
    handle.state_ = std::make_shared<typename AssetHandle<T>::State>();
    handle.state_->owner = core_;
    handle.state_->key = key;
    Promise<std::shared_ptr<const T>> promise;
    handle.state_->operation = promise.operation();
    core_->pending.push_back([this, key, promise, state = handle.state_]() mutable {
        const ContentEntry* entry = find(key);
        std::string error;
        std::shared_ptr<const T> item = entry ? decodeEntry<T>(*entry, error) : nullptr;
        if (!entry) error = "no content under the key " + key;
        if (!item) {
            promise.reject(error);
            return;
        }
        if (!state->released) {
            auto& cached = core_->cache[key];
            cached.item = item;
            ++cached.loads;
        }
        promise.resolve(std::move(item));
    });
    return handle;
}

template <class T>
AssetHandle<std::vector<std::shared_ptr<const T>>> ContentCatalogue::loadByLabel(std::string label,
                                                                                 std::function<void(const T&)> onItem) {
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
            std::string error;
            if (auto item = decodeEntry<T>(*entry, error)) {
                list->push_back(item);
                if (onItem) onItem(*item);
            } else {
                promise.reject(entry->key + ": " + error);
                return;
            }
        }
        promise.resolve(std::move(list));
    });
    return handle;
}

} // namespace tromo::platform
