/*
 * Serves content entries from the content folder or from downloaded bundle archives, and keeps the
 * catalogue that lists them up to date. Most requests queue work in the core's pending list, which
 * runs once a frame in the Completions phase; HTTP replies settle the others. A bundle is streamed
 * to a part file, checked for size, hash and format, and renamed into the cache, where later reads
 * find it. Initialization must succeed before updates or downloads are accepted. Installing a new
 * catalogue replaces the entry and bundle vectors, so pointers into them do not outlive an update.
 */
#include "platform/engine/Files.h"
#include "platform/content/ContentCatalogue.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/content/BundleArchive.h"
#include "platform/content/CatalogueData.h"
#include "platform/content/HashingFileWriter.h"
#include "platform/content/Sha256.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/json/JsonFields.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Url.h"

namespace tromo::platform {

using nlohmann::json;

namespace {

// Both the id of the locators and the name that an update check reports and updateCatalogs() looks
// for.
constexpr const char* kMainCatalogue = "main";
constexpr const char* kCatalogueFile = "catalog.json";
constexpr const char* kCatalogueHashFile = "catalog.hash";
// Beside an updated catalogue in the cache: the hash of the shipped catalogue it was updated from. A
// content folder that ships another catalogue (a new version of the app) makes the cached one stale.
constexpr const char* kCatalogueBaseFile = "catalog.base";
// Bundles are slow to fetch on a poor line; their time-out grows with their size from one minute.
constexpr double kSlowestBytesPerSecond = 256 * 1024;

// Used on hash files, which may end in a line break: " ab\r\n" becomes "ab". Tabs are kept, and
// line breaks are removed only at the end.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && text[start] == ' ') ++start;
    return text.substr(start);
}

// Writes under a temporary name and renames, so that readers only ever see a whole file.
bool writeAtomically(const std::filesystem::path& file, std::string_view bytes) {
    // The error is not looked at here, because without the folder the stream below cannot open and
    // its flush fails.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path temporary = file;
    temporary += ".part";
    {
        // The block closes the stream before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // A stream that failed to open or write stays failed, so this one test covers opening,
        // writing and flushing.
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) std::filesystem::remove(temporary, ec);
    return !ec;
}

} // namespace

// Rewords a syntax error to name the entry's path; other errors from the parser pass through
// unchanged.
Result<JsonAsset> JsonAsset::fromContent(const ContentEntry& entry, std::string_view bytes) {
    auto parsed = parseDocument(bytes, entry.path);
    if (!parsed.ok()) {
        if (parsed.error().type == kMalformedDocument) return Error::badData(entry.path + " is not valid JSON");
        return parsed.error();
    }
    return JsonAsset{std::move(parsed).value()};
}

// Decodes through JsonAsset, then insists on an object at the top level: an array or a bare value
// is refused. The prefab takes the entry's key as its first member.
Result<PrefabAsset> PrefabAsset::fromContent(const ContentEntry& entry, std::string_view bytes) {
    auto parsed = JsonAsset::fromContent(entry, bytes);
    if (!parsed) return parsed.error();
    if (!parsed->data.is_object()) return Error::badData(entry.path + " is not an object template");
    return PrefabAsset{Prefab{entry.key, std::move(parsed.value().data)}};
}

namespace detail {

// One remote bundle on its way into the cache. Requests that need the same bundle share its transfer.
struct BundleTransfer {
    // A copy, so that the transfer keeps its size and hash even if an update replaces the
    // catalogue's bundles meanwhile.
    ContentBundle bundle;
    // Given to the file only after it has passed the checks in settle().
    std::filesystem::path finalPath;
    std::filesystem::path partPath;
    // The part file, hashed as it is written; present while the transfer runs.
    std::optional<HashingFileWriter> file;
    // Bytes accepted so far. It never passes the bundle's size, since a chunk that would exceed it
    // is refused before it is counted.
    std::uint64_t received = 0;
    // Set once by settle(); ok has its final value from then on.
    bool settled = false;
    bool ok = false;
    // Holds the bare reason while the transfer runs, and the full "bundle ... rejected" message
    // once it has settled.
    std::string error;
    // Called by settle() after the transfer has left the transfers map.
    std::vector<std::function<void()>> onSettled;
};

// The state behind caching and fetching, kept apart from the lists of entries and bundles. An
// empty cacheDir means that nothing is cached and bundles cannot be downloaded.
struct CatalogueRemote {
    std::filesystem::path cacheDir;
    std::string hostUrl;
    HttpClient* http = nullptr;
    int stallSeconds = 0;
    std::string catalogueHash; // of the catalogue in use
    std::string packagedHash;  // of the catalogue the content folder ships
    // Empty when no check has found a newer catalogue since the last update; the downloaded
    // catalogue is then not compared with an announced hash.
    std::string offeredHash;   // of the newer catalogue the last update check found
    // Running transfers by bundle name. settle() takes them out, so a failed bundle can be tried
    // again by the next request.
    std::map<std::string, std::shared_ptr<BundleTransfer>, std::less<>> transfers;
    // Cached bundle files checked against their hash in this run, by file name.
    std::map<std::string, BundleArchive, std::less<>> openArchives;

    // Both a client and a host address are needed; without either, the catalogue works with what
    // is on the device.
    bool canFetch() const { return http && !hostUrl.empty(); }
    // A request to the content host for the file at `path` under it.
    HttpRequest get(std::string_view path, double timeoutSeconds) const {
        HttpRequest request;
        request.url = joinUrl(hostUrl, path);
        request.timeoutSeconds = timeoutSeconds;
        request.stallSeconds = stallSeconds;
        return request;
    }
};

// The remote part starts out blank; the ContentCatalogue constructor fills in the folder, host and
// client.
CatalogueCore::CatalogueCore() : remote(std::make_unique<CatalogueRemote>()) {}
CatalogueCore::~CatalogueCore() = default;

// Goes through an index into entries, so the pointer holds until the next install(). Null means
// the key is unknown.
const ContentEntry* CatalogueCore::find(std::string_view key) const {
    auto it = byKey.find(key);
    return it == byKey.end() ? nullptr : &entries[it->second];
}

namespace {

// Null when the catalogue in use has no such bundle; otherwise a pointer that holds until the next
// install().
const ContentBundle* bundleNamed(const CatalogueCore& core, std::string_view name) {
    for (const auto& b : core.bundles) {
        if (b.name == name) return &b;
    }
    return nullptr;
}

// Returns an empty path when there is no cache folder, which callers must test for. A bundle
// "intro" is stored as "bundles/intro-", the first 16 characters of its hash, and ".bundle".
std::filesystem::path cachedPath(const CatalogueCore& core, const ContentBundle& bundle) {
    if (core.remote->cacheDir.empty()) return {};
    // The hash is part of the name: a changed bundle is a new file, and an old one is never mistaken for it.
    return core.remote->cacheDir / "bundles" / (bundle.name + "-" + bundle.sha256.substr(0, 16) + ".bundle");
}

// Compares sizes only, so that it is cheap enough for size queries over many names. A file of the
// right size with wrong bytes passes here and is caught by the hash check in readEntry().
bool bundleOnDevice(const CatalogueCore& core, const ContentBundle& bundle) {
    if (!bundle.isRemote()) return true;
    const auto file = cachedPath(core, bundle);
    if (file.empty()) return false;
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    return !ec && size == bundle.size;
}

// Swaps in a new catalogue and rebuilds both indexes, which store positions in entries and would
// be wrong for the new list. Open archives can stay: their names contain the bundle's hash, so a
// changed bundle gets a different one.
void install(CatalogueCore& core, CatalogueData data, std::string hash) {
    core.entries = std::move(data.entries);
    core.bundles = std::move(data.bundles);
    core.byKey.clear();
    core.byLabel.clear();
    for (std::size_t i = 0; i < core.entries.size(); ++i) {
        core.byKey.emplace(core.entries[i].key, i);
        for (const auto& label : core.entries[i].labels) core.byLabel[label].push_back(i);
    }
    core.remote->catalogueHash = std::move(hash);
}

// Entries the names resolve to (a name may be a key, a label, or both), each once, in order of the names.
std::vector<std::size_t> resolve(const CatalogueCore& core, const std::vector<std::string>& names,
                                 std::vector<std::string>* unknown) {
    std::vector<std::size_t> found;
    // One flag per entry keeps the result free of repeats. With "IntroVideo" labelled "videos",
    // asking for both names yields its index once, at the place of the first name.
    std::vector<bool> seen(core.entries.size(), false);
    auto add = [&](std::size_t i) {
        if (!seen[i]) {
            seen[i] = true;
            found.push_back(i);
        }
    };
    for (const auto& name : names) {
        bool known = false;
        if (auto it = core.byKey.find(name); it != core.byKey.end()) {
            add(it->second);
            known = true;
        }
        // Not an else branch: a name that is both a key and a label brings in the entries of both.
        if (auto it = core.byLabel.find(name); it != core.byLabel.end()) {
            for (std::size_t i : it->second) add(i);
            known = true;
        }
        if (!known && unknown) unknown->push_back(name);
    }
    return found;
}

// The remote bundles behind the names that are not on the device yet, each once.
std::vector<const ContentBundle*> missingBundles(const CatalogueCore& core,
                                                 const std::vector<std::string>& names,
                                                 std::vector<std::string>* unknown) {
    std::vector<const ContentBundle*> missing;
    // The views point at the bundle names inside core.entries, which does not change during the
    // loop.
    std::set<std::string_view> considered;
    for (std::size_t i : resolve(core, names, unknown)) {
        const std::string& name = core.entries[i].bundle;
        // Many entries can share a bundle; this keeps its size from being counted twice and its
        // file from being examined again.
        if (!considered.insert(name).second) continue;
        const ContentBundle* bundle = bundleNamed(core, name);
        if (bundle && bundle->isRemote() && !bundleOnDevice(core, *bundle)) missing.push_back(bundle);
    }
    return missing;
}

// Puts all the names in one warning, joined by commas, and logs nothing for an empty list.
void logUnknown(const std::vector<std::string>& unknown) {
    if (unknown.empty()) return;
    std::string names;
    for (const auto& n : unknown) names += (names.empty() ? "" : ", ") + n;
    Log::warning("content catalogue: no content under " + names);
}

// A catalogue that comes from elsewhere than the content folder may only name built-in files it ships.
bool builtInFilesPresent(const CatalogueCore& core, const CatalogueData& data, std::string& missing) {
    for (const auto& e : data.entries) {
        // The bundle is looked up in the new catalogue, not in the one in use, while the files are
        // looked for under the current content root. The first file not found ends the search and
        // is handed back for the message.
        const ContentBundle* bundle = data.bundle(e.bundle);
        if (bundle && !bundle->isRemote() && !std::filesystem::is_regular_file(core.root / e.path)) {
            missing = e.path;
            return false;
        }
    }
    return true;
}

// Removes what the cache holds but the catalogue no longer needs: files left half-written by a run that
// stopped mid-download, and bundles the catalogue has replaced.
void tidyCache(const CatalogueCore& core) {
    // Called from start(), once the catalogue is installed. Called during a download it would
    // delete that bundle's part file, since part files are not among the wanted names. An update
    // does not call it, so replaced bundles stay until the next start.
    const auto folder = core.remote->cacheDir / "bundles";
    std::error_code ec;
    if (core.remote->cacheDir.empty() || !std::filesystem::is_directory(folder, ec)) return;
    // The wanted paths and the listed ones both begin with cacheDir / "bundles", so they can be
    // compared directly.
    std::set<std::filesystem::path> wanted;
    for (const auto& b : core.bundles) {
        if (b.isRemote()) wanted.insert(cachedPath(core, b));
    }
    for (const auto& item : std::filesystem::directory_iterator(folder, ec)) {
        if (!item.is_regular_file() || wanted.contains(item.path())) continue;
        std::error_code ignored;
        std::filesystem::remove(item.path(), ignored);
    }
}

// Loads the shipped catalogue, which must be readable and well-formed even if a cached one then
// takes its place. Trouble with the cached copy is logged and falls back to the shipped one; it
// does not fail the start.
bool start(CatalogueCore& core, std::string& error) {
    const std::filesystem::path file = core.root / kCatalogueFile;
    const auto text = readFile(file);
    if (!text) {
        Log::error("content catalogue: cannot read " + file.string());
        error = "cannot read " + file.string();
        return false;
    }
    std::vector<std::string> warnings;
    auto parsed = CatalogueData::parse(*text, &warnings);
    if (!parsed) {
        Log::error("content catalogue: " + file.string() + " is not a catalogue: " + parsed.error().message);
        error = file.string() + " is not a catalogue";
        return false;
    }
    std::optional<CatalogueData> data = std::move(parsed.value());
    for (const auto& w : warnings) Log::warning("content catalogue: " + w);
    CatalogueRemote& remote = *core.remote;
    // Taken over the exact bytes of the file, so reformatting the shipped catalogue also makes a
    // cached one stale.
    remote.packagedHash = Sha256::of(*text);
    std::string hash = remote.packagedHash;

    if (!remote.cacheDir.empty()) {
        const auto cachedFile = remote.cacheDir / kCatalogueFile;
        const auto baseFile = remote.cacheDir / kCatalogueBaseFile;
        std::error_code ec;
        if (std::filesystem::exists(cachedFile, ec)) {
            const auto cachedText = readFile(cachedFile);
            const auto base = readFile(baseFile);
            std::string why;
            std::optional<CatalogueData> cached;
            // If the cache was written over shipped hash A and the app now ships B, the base file
            // still says A and the cached catalogue is dropped. A missing base file has the same
            // effect.
            if (!cachedText || !base || trimmed(*base) != remote.packagedHash) {
                why = "it was updated from another content pack";
            } else if (auto read = CatalogueData::parse(*cachedText); !read) {
                why = "it is malformed: " + read.error().message;
            } else if (std::string missing; !builtInFilesPresent(core, read.value(), missing)) {
                why = "it names " + missing + ", which this content pack lacks";
            } else {
                cached = std::move(read.value());
            }
            if (cached) {
                Log::info("content catalogue: using the updated catalogue from the cache");
                data = std::move(cached);
                // The catalogue in use is now the cached one, and the next update check must
                // compare the host's hash with this, not with the shipped hash.
                hash = Sha256::of(*cachedText);
            } else {
                Log::info("content catalogue: dropping the cached catalogue: " + why);
                // Both files go together, since one is of no use without the other.
                std::filesystem::remove(cachedFile, ec);
                std::filesystem::remove(baseFile, ec);
            }
        }
    }
    // install() has to come first: tidyCache() decides what to keep from the bundles now in the
    // core.
    install(core, std::move(*data), std::move(hash));
    tidyCache(core);
    core.initialized = true;
    return true;
}

// Lists the keys in catalogue order.
ResourceLocator locatorOf(const CatalogueCore& core) {
    ResourceLocator locator;
    locator.locatorId = kMainCatalogue;
    locator.keys.reserve(core.entries.size());
    for (const auto& e : core.entries) locator.keys.push_back(e.key);
    return locator;
}

// Ends a transfer, whether it succeeded, failed or never began. A null core means the catalogue
// has gone: the file is still checked and placed and the waiting callbacks still run, but no maps
// are updated.
void settle(CatalogueCore* core, const std::shared_ptr<BundleTransfer>& t, const HttpResponse& response) {
    // Makes a second call harmless, so the callbacks cannot run twice.
    if (t->settled) return;
    std::string why;
    // The order of these tests matters. An HTTP error status outranks what happened to its body,
    // and a reason recorded by the body handler outranks the failed reply it led to. The file is
    // finished only when none of that applies, so a transfer that failed before its file was
    // created never touches it.
    if (response.status >= 400 || (!response.succeeded() && t->error.empty()))
        why = response.error.empty() ? "no usable reply" : response.error;
    else if (!t->error.empty())
        why = t->error;
    else if (t->received != t->bundle.size)
        why = "it was cut short (" + std::to_string(t->received) + " of " + std::to_string(t->bundle.size) +
              " bytes)";
    else if (auto digest = t->file->finish(); !digest.ok())
        why = "it cannot be stored: " + digest.error().describe();
    else if (digest.value() != t->bundle.sha256)
        why = "its SHA-256 does not match the catalogue";
    t->file.reset(); // closed in every case, the hash abandoned where it was not needed
    std::optional<BundleArchive> archive;
    if (why.empty()) {
        // Opened under its part name first, so that a file that is not a valid archive does not
        // get the final name.
        auto opened = BundleArchive::open(t->partPath);
        if (opened) archive = std::move(opened.value());
        else why = "it is malformed: " + opened.error().message;
    }
    std::error_code ec;
    if (why.empty()) {
        std::filesystem::rename(t->partPath, t->finalPath, ec);
        if (ec) why = "it cannot be stored: " + ec.message();
        archive.reset();
        if (!ec) {
            // Read from its place from now on.
            if (auto placed = BundleArchive::open(t->finalPath)) archive = std::move(placed.value());
        }
    }
    // Failing to reopen the archive from its final place does not undo the download: readEntry()
    // then hashes and opens the file itself.
    if (why.empty()) {
        t->ok = true;
        Log::info("content: downloaded bundle " + t->bundle.name + " (" + std::to_string(t->bundle.size) +
                  " bytes)");
    } else {
        std::filesystem::remove(t->partPath, ec);
        t->error = "bundle " + t->bundle.name + " rejected: " + why;
        Log::error("content: " + t->error);
    }
    // Must precede the callbacks, because they read this flag to see whether all parts are done.
    t->settled = true;
    if (core) {
        auto& remote = *core->remote;
        // The comparison with t leaves alone another transfer that has since been registered under
        // the same bundle name.
        if (auto it = remote.transfers.find(t->bundle.name); it != remote.transfers.end() && it->second == t)
            remote.transfers.erase(it);
        if (t->ok && archive) {
            // Just checked against its hash; a load need not read it all again in this run.
            remote.openArchives.insert_or_assign(t->finalPath.filename().string(), std::move(*archive));
        }
    }
    // Moving the callbacks out also breaks an ownership cycle: each holds its download, which
    // holds this transfer, which held the callback.
    auto callbacks = std::move(t->onSettled);
    for (auto& c : callbacks) c();
}

// Begins fetching one bundle and returns its transfer, even if it cannot begin. The caller
// attaches its callback afterwards, which is why failures found here are queued and not settled at
// once.
std::shared_ptr<BundleTransfer> startTransfer(const std::shared_ptr<CatalogueCore>& core,
                                              const ContentBundle& bundle) {
    auto t = std::make_shared<BundleTransfer>();
    t->bundle = bundle;
    t->finalPath = cachedPath(*core, bundle);
    t->partPath = t->finalPath;
    t->partPath += ".part";
    CatalogueRemote& remote = *core->remote;
    // Registered before anything can fail, so a request made in the meantime joins this transfer.
    remote.transfers[bundle.name] = t;

    auto failLater = [&](std::string why) {
        t->error = std::move(why);
        // Holds the core weakly because the queue belongs to the core, and a strong reference in
        // it would keep the core alive.
        core->pending.push_back([weak = std::weak_ptr<CatalogueCore>(core), t] {
            HttpResponse none;
            none.error = t->error;
            settle(weak.lock().get(), t, none);
        });
        return t;
    };
    // With no cache folder finalPath is empty, so this test comes before any use of the path.
    if (remote.cacheDir.empty()) return failLater("there is no cache folder to keep it in");
    if (!remote.canFetch()) return failLater("there is no content host to fetch it from");
    std::error_code ec;
    std::filesystem::create_directories(t->finalPath.parent_path(), ec);
    auto file = HashingFileWriter::create(t->partPath);
    if (!file.ok()) return failLater("the cache folder cannot be written: " + file.error().describe());
    t->file.emplace(std::move(file).value());

    // The divisor is 262144 bytes a second, so bundles up to 15 MiB get the 60-second minimum and
    // one of 60 MiB gets 240 seconds.
    HttpRequest request =
        remote.get(bundle.file, std::max(60.0, static_cast<double>(bundle.size) / kSlowestBytesPerSecond));
    request.onBody = [t](std::string_view chunk) {
        // Checked before writing, so the part file cannot outgrow the bundle: with a size of 1234
        // and 1200 bytes received, a chunk of 50 would make 1250 and is refused. The reason goes
        // into t->error, where settle() picks it up.
        if (t->received + chunk.size() > t->bundle.size) {
            t->error = "it is longer than the catalogue says";
            return false;
        }
        // Straight from the client's buffer to the file; the writer hashes it on its own thread.
        if (!t->file->write(chunk)) {
            t->error = "the cache folder cannot be written";
            return false;
        }
        // Also read by the status of each download waiting for this bundle, to show progress.
        t->received += chunk.size();
        return true;
    };
    // The reply holds the core weakly but the transfer strongly: a download does not keep the
    // catalogue alive, yet those waiting for it are still told how it ended. A failed operation is
    // passed on as an empty response.
    remote.http->send(std::move(request))
        .then([weak = std::weak_ptr<CatalogueCore>(core), t](const Operation<HttpResponse>& op) {
            settle(weak.lock().get(), t, op.succeeded() ? op.value() : HttpResponse{});
        });
    return t;
}

} // namespace

// Entries of the built-in bundle are plain files under the content root. For a remote one the
// cached archive is hashed and opened on first use, then kept in openArchives, so the cost of
// hashing is paid once per run.
Result<std::string> CatalogueCore::readEntry(const ContentEntry& entry) {
    const ContentBundle* bundle = bundleNamed(*this, entry.bundle);
    if (!bundle || !bundle->isRemote()) return readFile(root / entry.path);
    const auto file = cachedPath(*this, *bundle);
    const std::string name = file.filename().string();
    auto open = remote->openArchives.find(name);
    if (open == remote->openArchives.end()) {
        // Tells a bundle that was never downloaded, or has the wrong size, from one whose contents
        // are damaged. The first case leaves the cache as it is.
        if (!bundleOnDevice(*this, *bundle))
            return Error::notFound(entry.key + " is not on the device: bundle " + bundle->name +
                                   " has not been downloaded");
        std::string why;
        std::optional<BundleArchive> archive;
        // Reads the whole file. The size check above has already ruled out truncated files without
        // that cost.
        if (Sha256::ofFile(file) != bundle->sha256) {
            why = "its SHA-256 does not match the catalogue";
        } else if (auto opened = BundleArchive::open(file)) {
            archive = std::move(opened.value());
        } else {
            why = "it is malformed: " + opened.error().message;
        }
        if (!archive) {
            std::error_code ec;
            // With the file gone bundleOnDevice() answers false, so size queries count the bundle
            // again and the next download request fetches it.
            std::filesystem::remove(file, ec);
            Log::error("content: the cached bundle " + bundle->name + " is damaged (" + why +
                       "); it was removed and will be downloaded again");
            return Error::notFound(entry.key + " is not on the device: its bundle " + bundle->name + " was damaged");
        }
        open = remote->openArchives.emplace(name, std::move(*archive)).first;
    }
    // The path of a remote entry is looked up inside the archive, not under the content root.
    return open->second.read(entry.path);
}

} // namespace detail

// Gives no cache folder, host or client, so this form can read built-in content but not download
// or update.
ContentCatalogue::ContentCatalogue(std::filesystem::path contentRoot)
    : ContentCatalogue(Options{std::move(contentRoot), {}, {}, nullptr}) {}

ContentCatalogue::ContentCatalogue(Options options) : core_(std::make_shared<detail::CatalogueCore>()) {
    core_->root = std::move(options.contentRoot);
    core_->remote->cacheDir = std::move(options.cacheDir);
    core_->remote->hostUrl = std::move(options.hostUrl);
    core_->remote->http = options.http;
    core_->remote->stallSeconds = options.stallSeconds;
    // Queued work waits for this hook: until a frame reaches the Completions phase, requests
    // answered through the pending list stay open.
    frameHook_ = Engine::current().onPhase(FramePhase::Completions, [this] { runPending(); });
}

ContentCatalogue::~ContentCatalogue() = default;

void ContentCatalogue::runPending() {
    // Work queued by this frame's completions waits for the next frame.
    auto work = std::move(core_->pending);
    // A moved-from vector has no guaranteed contents, so it is emptied explicitly. Work that
    // queues more work appends to this list and not to the one being walked, which keeps the
    // loop's iterators valid.
    core_->pending.clear();
    for (auto& w : work) w();
}

// Loads on the next run of the queue, not during the call. Once it has succeeded, further calls
// resolve with the current locator without reading files again; after a failure the next call
// tries afresh.
Operation<ResourceLocator> ContentCatalogue::initialize() {
    Promise<ResourceLocator> promise;
    core_->pending.push_back([core = core_.get(), promise]() mutable {
        std::string error;
        if (!core->initialized && !detail::start(*core, error)) {
            promise.reject(Error::badData(error));
            return;
        }
        promise.resolve(detail::locatorOf(*core));
    });
    return promise.operation();
}

// Has no keys until initialization has succeeded.
ResourceLocator ContentCatalogue::locator() const {
    return detail::locatorOf(*core_);
}

// Fetches just the hash file and compares it with the hash of the catalogue in use. The result is
// empty when they match and holds the main catalogue's name when they differ. Nothing is
// installed; the hash is remembered for updateCatalogs() to check against.
ContentRequest<std::vector<std::string>> ContentCatalogue::checkForCatalogUpdates() {
    using Names = std::vector<std::string>;
    Promise<Names> promise;
    auto request = ContentRequest<Names>::of(promise.operation());
    detail::CatalogueRemote& remote = *core_->remote;
    if (!core_->initialized || !remote.canFetch()) {
        const std::string why =
            core_->initialized ? "there is no content host" : "the catalogue is not initialised";
        // Rejected through the queue, so that the caller has the request in hand before it
        // settles.
        core_->pending.push_back([promise, why]() mutable { promise.reject(Error::client(why)); });
        return request;
    }
    remote.http->send(remote.get(kCatalogueHashFile, 30))
        .then([weak = std::weak_ptr(core_), promise](const Operation<HttpResponse>& op) mutable {
            // The catalogue may have been destroyed while the request was under way; the promise
            // is then still rejected, so that nobody waits for ever.
            auto core = weak.lock();
            const HttpResponse reply = op.succeeded() ? op.value() : HttpResponse{};
            if (!core || !reply.succeeded()) {
                const Error failure = core ? reply.failure() : Error::client("the catalogue is gone");
                Log::warning("content catalogue: the update check failed: " + failure.describe());
                promise.reject(failure);
                return;
            }
            const std::string hash = trimmed(reply.body);
            // A host or proxy can answer with an ordinary page and a success status, and such a
            // body must not be taken for a new hash.
            if (!Sha256::isDigest(hash)) {
                Log::warning("content catalogue: the content host's catalogue hash is malformed");
                promise.reject(Error::badData("malformed catalogue hash"));
                return;
            }
            if (hash == core->remote->catalogueHash) {
                promise.resolve({});
                return;
            }
            Log::info("content catalogue: the content host has a newer catalogue");
            core->remote->offeredHash = hash;
            promise.resolve({kMainCatalogue});
        });
    return request;
}

// Downloads the catalogue, checks it against the announced hash, its own format and the files in
// the content folder, then stores and installs it. A failed check rejects the request and leaves
// the catalogue in use and the cached files untouched.
ContentRequest<std::vector<ResourceLocator>>
ContentCatalogue::updateCatalogs(std::vector<std::string> catalogs) {
    using Locators = std::vector<ResourceLocator>;
    Promise<Locators> promise;
    auto request = ContentRequest<Locators>::of(promise.operation());
    detail::CatalogueRemote& remote = *core_->remote;
    // There is a single catalogue, so a list without its name asks for nothing and resolves empty,
    // even before initialization.
    const bool wanted = std::find(catalogs.begin(), catalogs.end(), kMainCatalogue) != catalogs.end();
    if (!wanted || !core_->initialized || !remote.canFetch()) {
        core_->pending.push_back([promise, wanted]() mutable {
            if (wanted)
                promise.reject(Error::client("the catalogue cannot be updated"));
            else
                promise.resolve({});
        });
        return request;
    }
    remote.http->send(remote.get(kCatalogueFile, 60))
        .then([weak = std::weak_ptr(core_), promise](const Operation<HttpResponse>& op) mutable {
            auto core = weak.lock();
            const HttpResponse reply = op.succeeded() ? op.value() : HttpResponse{};
            // Logs and rejects in one step. It is not used when the core is gone, where the
            // promise is rejected without an error in the log.
            auto reject = [&](Error why) {
                Log::error("content catalogue: the updated catalogue was rejected: " + why.describe());
                promise.reject(std::move(why));
            };
            if (!core) return promise.reject(Error::client("the catalogue is gone"));
            if (!reply.succeeded()) return reject(reply.failure().within("it could not be fetched"));
            detail::CatalogueRemote& r = *core->remote;
            const std::string hash = Sha256::of(reply.body);
            // Skipped when no update check has offered a hash, so calling this without a check
            // first is allowed.
            if (!r.offeredHash.empty() && hash != r.offeredHash)
                return reject(Error::badData("it does not match the hash the content host announced (cut short or changed)"));
            auto data = CatalogueData::parse(reply.body);
            if (!data) return reject(Error::badData("it is malformed: " + data.error().message));
            if (std::string missing; !detail::builtInFilesPresent(*core, *data, missing))
                return reject(Error::badData("it names " + missing + ", which this content pack lacks"));
            // The base file stores the shipped catalogue's hash, not the new one's, because
            // start() compares it with what the content folder ships. Trouble in saving costs only
            // the next run's copy; the update still takes effect now.
            if (!r.cacheDir.empty() && !(writeAtomically(r.cacheDir / kCatalogueFile, reply.body) &&
                                         writeAtomically(r.cacheDir / kCatalogueBaseFile, r.packagedHash)))
                Log::warning("content catalogue: the updated catalogue cannot be kept for the next run");
            // From here on, entry and bundle pointers that callers obtained earlier are invalid.
            // The new bundles are not downloaded; that takes a separate request.
            detail::install(*core, std::move(*data), hash);
            r.offeredHash.clear();
            Log::info("content catalogue: updated from the content host");
            promise.resolve({detail::locatorOf(*core)});
        });
    return request;
}

// Answers at once from the catalogue in use and passes over unknown names in silence. A bundle
// still being downloaded counts in full, because its part file is not under the final name.
std::uint64_t ContentCatalogue::downloadSizeNow(const std::vector<std::string>& keysOrLabels) const {
    std::uint64_t bytes = 0;
    for (const ContentBundle* b : detail::missingBundles(*core_, keysOrLabels, nullptr)) bytes += b->size;
    return bytes;
}

// The same sum as downloadSizeNow(), but worked out when the queue runs, so an initialize() queued
// earlier has already taken effect. Unknown names are logged and do not fail the request.
ContentRequest<std::uint64_t> ContentCatalogue::getDownloadSize(std::vector<std::string> keysOrLabels) {
    Promise<std::uint64_t> promise;
    auto request = ContentRequest<std::uint64_t>::of(promise.operation());
    core_->pending.push_back([core = core_.get(), names = std::move(keysOrLabels), promise]() mutable {
        if (!core->initialized) return promise.reject(Error::client("the catalogue is not initialised"));
        std::vector<std::string> unknown;
        std::uint64_t bytes = 0;
        for (const ContentBundle* b : detail::missingBundles(*core, names, &unknown)) bytes += b->size;
        detail::logUnknown(unknown);
        promise.resolve(bytes);
    });
    return request;
}

// Fetches the missing bundles behind the names and settles when the last of them has. Bundles
// already being fetched for another request are joined and not fetched twice. Unknown names are
// logged and otherwise ignored.
ContentRequest<Done> ContentCatalogue::downloadDependencies(std::vector<std::string> keysOrLabels) {
    // Shared by the status function and the callbacks, so it lives on after this call returns.
    struct Download {
        std::vector<std::shared_ptr<detail::BundleTransfer>> parts;
        std::uint64_t total = 0;
        Promise<Done> promise;
    };
    auto download = std::make_shared<Download>();
    auto status = [download] {
        DownloadStatus s;
        s.totalBytes = download->total;
        // A finished part counts with its full size, the others with what has arrived. With parts
        // of 300 and 100 bytes, the first done and 50 bytes of the second received, that is 350 of
        // 400, a fraction of 0.875.
        for (const auto& t : download->parts)
            s.downloadedBytes += t->ok ? t->bundle.size : std::min(t->received, t->bundle.size);
        s.isDone = download->promise.operation().isDone();
        // With nothing to fetch the total is 0, so this avoids dividing by it and reports the
        // download as complete.
        s.fraction = s.totalBytes == 0 ? 1.0f
                                       : static_cast<float>(static_cast<double>(s.downloadedBytes) /
                                                            static_cast<double>(s.totalBytes));
        return s;
    };
    auto request = ContentRequest<Done>::of(download->promise.operation(), status);
    // Unlike getDownloadSize(), this tests initialization during the call, so queuing initialize()
    // just before is not enough.
    if (!core_->initialized) {
        core_->pending.push_back(
            [download] { download->promise.reject(Error::client("the catalogue is not initialised")); });
        return request;
    }
    std::vector<std::string> unknown;
    for (const ContentBundle* bundle : detail::missingBundles(*core_, keysOrLabels, &unknown)) {
        auto& transfers = core_->remote->transfers;
        auto running = transfers.find(bundle->name);
        download->parts.push_back(running != transfers.end() ? running->second
                                                             : detail::startTransfer(core_, *bundle));
        download->total += bundle->size;
    }
    detail::logUnknown(unknown);
    // Runs each time a part settles and returns early until all have, so one failure does not cut
    // the others short. If several fail, the error reported is that of the first in parts, not the
    // first in time.
    auto settleAll = [download] {
        std::string error;
        for (const auto& t : download->parts) {
            if (!t->settled) return;
            if (!t->ok && error.empty()) error = t->error;
        }
        // NOTE: the user is told of any failed download as a connection problem, so that is its kind.
        if (error.empty())
            download->promise.resolve(Done{});
        else
            download->promise.reject(Error::connection(error));
    };
    // No transfer will call back when nothing is missing, so the check is queued to resolve the
    // request.
    if (download->parts.empty()) {
        core_->pending.push_back(settleAll);
        return request;
    }
    // Attached once the list is complete; otherwise an early callback could take a partial list
    // for the whole. Joined transfers are still unsettled, as settle() removes them from the map
    // before it runs their callbacks.
    for (const auto& t : download->parts) t->onSettled.push_back(settleAll);
    return request;
}

// Gives the entries in catalogue order, or an empty list for an unknown label. The pointers last
// until the next catalogue update.
std::vector<const ContentEntry*> ContentCatalogue::withLabel(std::string_view label) const {
    std::vector<const ContentEntry*> found;
    if (auto it = core_->byLabel.find(label); it != core_->byLabel.end()) {
        for (std::size_t i : it->second) found.push_back(&core_->entries[i]);
    }
    return found;
}

const ContentBundle* ContentCatalogue::bundleOf(const ContentEntry& entry) const {
    return detail::bundleNamed(*core_, entry.bundle);
}

// For a built-in entry this is true without looking for the file. For a remote one it means a
// cached file of the right size, whose hash may not have been checked yet.
bool ContentCatalogue::isOnDevice(const ContentEntry& entry) const {
    const ContentBundle* bundle = bundleOf(entry);
    return bundle && detail::bundleOnDevice(*core_, *bundle);
}

// Names the place whether or not the file exists; the path is empty when there is no cache folder.
std::filesystem::path ContentCatalogue::cachedBundlePath(const ContentBundle& bundle) const {
    return detail::cachedPath(*core_, bundle);
}

const std::filesystem::path& ContentCatalogue::cacheDir() const {
    return core_->remote->cacheDir;
}

// Returns a handle at once and opens the scene when the queue runs. A missing key, an unreadable
// file or bad JSON is logged and rejects the handle's operation before any scene is opened.
AssetHandle<SceneInstance> ContentCatalogue::loadScene(std::string key, LoadSceneMode mode) {
    AssetHandle<SceneInstance> handle;
    handle.state_ = std::make_shared<AssetHandle<SceneInstance>::State>();
    handle.state_->owner = core_;
    handle.state_->key = key;
    Promise<std::shared_ptr<const SceneInstance>> promise;
    handle.state_->operation = promise.operation();
    core_->pending.push_back([this, key, mode, promise]() mutable {
        // Looked up when the work runs, not when it was requested, so a load queued right after
        // initialize() finds its entry: the queue runs in order.
        const ContentEntry* entry = find(key);
        auto data = entry ? decodeEntry<JsonAsset>(*entry) : Error::notFound("no scene under the key " + key);
        if (!data) {
            Log::error("cannot load scene " + key + ": " + data.error().describe());
            promise.reject(data.error());
            return;
        }
        Scene& scene = Engine::current().openScene(key, mode, (*data)->data, entry->path);
        // The instance carries the scene's name and handle, not a reference to the scene itself.
        promise.resolve(std::make_shared<const SceneInstance>(SceneInstance{scene.name(), scene.handle()}));
    });
    return handle;
}

} // namespace tromo::platform
