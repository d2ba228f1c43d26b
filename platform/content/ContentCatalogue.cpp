#include "platform/content/ContentCatalogue.h"

#include <fstream>
#include <sstream>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace tromo::platform {

using nlohmann::json;

std::optional<JsonAsset> JsonAsset::fromContent(const ContentEntry& entry, std::string_view bytes, std::string& error) {
    json data = json::parse(bytes, nullptr, false);
    if (data.is_discarded()) {
        error = entry.path + " is not valid JSON";
        return std::nullopt;
    }
    return JsonAsset{std::move(data)};
}

std::optional<PrefabAsset> PrefabAsset::fromContent(const ContentEntry& entry, std::string_view bytes,
                                                    std::string& error) {
    auto parsed = JsonAsset::fromContent(entry, bytes, error);
    if (!parsed) return std::nullopt;
    if (!parsed->data.is_object()) {
        error = entry.path + " is not an object template";
        return std::nullopt;
    }
    return PrefabAsset{Prefab{entry.key, std::move(parsed->data)}};
}

ContentCatalogue::ContentCatalogue(std::filesystem::path contentRoot)
    : core_(std::make_shared<detail::CatalogueCore>()) {
    core_->root = std::move(contentRoot);
    frameHook_ = Engine::current().onPhase(FramePhase::Completions, [this] { runPending(); });
}

ContentCatalogue::~ContentCatalogue() = default;

void ContentCatalogue::runPending() {
    // Work queued by this frame's completions waits for the next frame.
    auto work = std::move(core_->pending);
    core_->pending.clear();
    for (auto& w : work) w();
}

Operation<std::string> ContentCatalogue::initialize() {
    Promise<std::string> promise;
    core_->pending.push_back([this, promise]() mutable {
        const std::filesystem::path file = core_->root / "catalog.json";
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            Log::error("content catalogue: cannot read " + file.string());
            promise.reject("cannot read " + file.string());
            return;
        }
        std::stringstream buffer;
        buffer << in.rdbuf();
        json data = json::parse(buffer.str(), nullptr, false);
        if (data.is_discarded() || !data.is_object() || !data.contains("entries") || !data["entries"].is_array()) {
            Log::error("content catalogue: " + file.string() + " is not a catalogue");
            promise.reject(file.string() + " is not a catalogue");
            return;
        }
        core_->entries.clear();
        for (const auto& e : data["entries"]) {
            ContentEntry entry;
            if (!e.is_object() || !e.contains("key") || !e["key"].is_string() || !e.contains("path") ||
                !e["path"].is_string()) {
                Log::warning("content catalogue: skipping an entry without key and path: " + e.dump());
                continue;
            }
            entry.key = e["key"].get<std::string>();
            entry.path = e["path"].get<std::string>();
            entry.kind = e.value("kind", "");
            if (auto labels = e.find("labels"); labels != e.end() && labels->is_array()) {
                for (const auto& l : *labels) {
                    if (l.is_string()) entry.labels.push_back(l.get<std::string>());
                }
            }
            core_->entries.push_back(std::move(entry));
        }
        core_->initialized = true;
        promise.resolve("local:" + core_->root.string());
    });
    return promise.operation();
}

const ContentEntry* ContentCatalogue::find(std::string_view key) const {
    for (const auto& e : core_->entries) {
        if (e.key == key) return &e;
    }
    return nullptr;
}

std::vector<const ContentEntry*> ContentCatalogue::withLabel(std::string_view label) const {
    std::vector<const ContentEntry*> found;
    for (const auto& e : core_->entries) {
        if (e.hasLabel(label)) found.push_back(&e);
    }
    return found;
}

std::optional<std::string> ContentCatalogue::readFile(const ContentEntry& entry, std::string& error) const {
    const std::filesystem::path file = core_->root / entry.path;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

AssetHandle<SceneInstance> ContentCatalogue::loadScene(std::string key, LoadSceneMode mode, bool activateOnLoad,
                                                       int /*priority*/) {
    AssetHandle<SceneInstance> handle;
    handle.state_ = std::make_shared<AssetHandle<SceneInstance>::State>();
    handle.state_->owner = core_;
    handle.state_->key = key;
    Promise<std::shared_ptr<const SceneInstance>> promise;
    handle.state_->operation = promise.operation();
    core_->pending.push_back([this, key, mode, activateOnLoad, promise]() mutable {
        const ContentEntry* entry = find(key);
        std::string error = entry ? std::string() : "no scene under the key " + key;
        std::optional<JsonAsset> data;
        if (entry) {
            if (auto bytes = readFile(*entry, error)) data = JsonAsset::fromContent(*entry, *bytes, error);
        }
        if (!data) {
            Log::error("cannot load scene " + key + ": " + error);
            promise.reject(error);
            return;
        }
        Engine& engine = Engine::current();
        if (mode == LoadSceneMode::Single) engine.unloadAllScenes();
        Scene& scene = engine.createScene(key);
        if (!BuildScene(scene, data->data, entry->path)) Log::error("scene " + key + " is empty: its data is broken");
        const bool wasActive = engine.activeScene() == &scene;
        engine.finishSceneLoad(scene, mode);
        if (!activateOnLoad && !wasActive && mode == LoadSceneMode::Additive) {
            // Additive scenes never take over the active scene by themselves.
        }
        promise.resolve(std::make_shared<const SceneInstance>(SceneInstance{scene.name(), scene.handle()}));
    });
    return handle;
}

} // namespace tromo::platform
