/*
 * Runs the content catalogue through whole app runs: start, size queries, downloads, loads,
 * catalogue updates and restarts. Three temporary folders play the shipped content, the content
 * host and the download cache, and a scripted HTTP client serves the host folder. A restart
 * replaces only the catalogue object, so what it finds afterwards must come from the folders.
 * Tests cause trouble by changing files on one side or by scripting a single reply, then check the
 * error, the log and the files left in the cache.
 */
#include <gtest/gtest.h>

#include "platform/content/BundleArchive.h"
#include "platform/content/CatalogueData.h"
#include "platform/content/ContentCatalogue.h"
#include "platform/content/Sha256.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/net/ScriptedHttpClient.h"
#include "tests/platform/content/TempContentPack.h"

using namespace tromo::platform;
using tromo::testing::TempContentPack;

namespace {

// Ends in a slash because file names are appended to it directly.
const std::string kHost = "http://content.test/content/";

// The app's content folder ("shipped") and the content host's ("host", served by the scripted client the
// way the devstack serves it), both made from the same pack: common built-in content, a remote bundle
// "alpha" with two entries and a remote bundle "beta" with one.
struct CatalogueFixture : ::testing::Test {
    // The folders, the engine and the client are declared before the catalogue. Members are
    // destroyed in reverse order, so the catalogue goes first, while all that it was given still
    // exists.
    TempContentPack shipped;
    TempContentPack host;
    TempContentPack cache;
    Engine engine;
    ScriptedHttpClient http;
    std::vector<std::string> log;
    std::unique_ptr<ContentCatalogue> catalogue;

    CatalogueFixture() {
        Log::setSink([this](LogLevel, std::string_view line) { log.emplace_back(line); });
        // The last argument names the bundle, and without it the entry is built in. The labels
        // overlap on purpose: "big" spans both remote bundles, while "common" joins a built-in
        // entry with a remote one.
        shipped.add("Scene", "scenes/a.json", "{\"objects\": []}", {"common"});
        shipped.add("A", "text/a.txt", std::string(1000, 'a'), {"common", "big"}, "alpha");
        shipped.add("B", "text/b.txt", std::string(2000, 'b'), {"big"}, "alpha");
        shipped.add("C", "text/c.txt", std::string(500, 'c'), {"big"}, "beta");
        shipped.pack();
        // Clears the host folder first, so the recursive copy makes it an exact twin of the packed
        // content.
        std::filesystem::remove_all(host.dir);
        std::filesystem::copy(shipped.dir, host.dir, std::filesystem::copy_options::recursive);
        // The hash is worked out from the host's catalogue at each request. A test that rewrites
        // catalog.json therefore announces the new hash with no further step. For other addresses
        // the handler returns nothing, leaving them to the folder served below.
        http.addHandler([this](const HttpRequest& r) -> std::optional<HttpResponse> {
            if (r.url != kHost + "catalog.hash") return std::nullopt;
            return ScriptedHttpClient::ok(Sha256::ofFile(host.dir / "catalog.json").value_or("") + "\n");
        });
        http.serveFolder(kHost, host.dir);
        start();
    }
    ~CatalogueFixture() override { Log::setSink({}); }

    // A new run of the app over the same folders.
    void start() {
        // The old catalogue must be gone before the new one opens the same cache. Assigning alone
        // would build the new one first and have both alive for a moment.
        catalogue.reset();
        catalogue = std::make_unique<ContentCatalogue>(
            ContentCatalogue::Options{shipped.dir, cache.dir, kHost, &http});
        auto ready = catalogue->initialize();
        engine.tick(0.1f);
        // A failed ASSERT leaves only this function, and the calling test runs on.
        ASSERT_TRUE(ready.succeeded()) << ready.error().describe();
    }
    // Ticks until the operation ends, ten frames at most, and then demands that it did end.
    // Whether it succeeded is left to the caller, as many tests wait for a failure.
    template <class T> void await(const Operation<T>& op) {
        for (int i = 0; i < 10 && !op.isDone(); ++i) engine.tick(0.1f);
        ASSERT_TRUE(op.isDone());
    }
    // A failed query gives the largest 64-bit number, so it cannot be mistaken for 0, which means
    // that nothing is left to download.
    std::uint64_t sizeOf(std::vector<std::string> names) {
        auto request = catalogue->getDownloadSize(std::move(names));
        await(request.operation());
        return request.succeeded() ? request.value() : ~0ull;
    }
    // An unknown name gives 0, so a test that relies on the size should first make sure that it is
    // not zero.
    std::uint64_t bundleSize(const std::string& name) const {
        for (const auto& b : catalogue->bundles()) {
            if (b.name == name) return b.size;
        }
        return 0;
    }
    std::vector<std::string> cacheFiles() const {
        std::vector<std::string> files;
        // The cache folder may not exist before the first download, and iterating over a missing
        // folder would throw.
        if (std::filesystem::exists(cache.dir))
            for (const auto& f : std::filesystem::recursive_directory_iterator(cache.dir)) {
                if (f.is_regular_file()) files.push_back(f.path().filename().string());
            }
        return files;
    }
    // Searches all lines kept since the last clear, including those from start-up. Tests that
    // repeat a step clear the log first, so an earlier line cannot satisfy them.
    bool logged(std::string_view fragment) const {
        for (const auto& l : log) {
            if (l.find(fragment) != std::string::npos) return true;
        }
        return false;
    }
};

} // namespace

TEST_F(CatalogueFixture, TheDownloadSizeCountsEachMissingRemoteBundleOnce) {
    const std::uint64_t alpha = bundleSize("alpha"), beta = bundleSize("beta");
    // Alpha holds 1000 + 2000 bytes of text plus the archive's own header and index, so its size
    // must exceed 3000. This also rules out the 0 that bundleSize() gives for an unknown name.
    ASSERT_GT(alpha, 3000u);
    EXPECT_EQ(sizeOf({"A", "B"}), alpha) << "two entries, one bundle";
    EXPECT_EQ(sizeOf({"big"}), alpha + beta);
    // "common" brings in the built-in scene, which adds nothing, and A from alpha. A named again
    // changes nothing, and C adds beta.
    EXPECT_EQ(sizeOf({"common", "A", "C"}), alpha + beta) << "keys and labels make one union";
    EXPECT_EQ(sizeOf({"Scene"}), 0u) << "built-in content is on the device";
    EXPECT_EQ(sizeOf({"nothing-here"}), 0u);
    EXPECT_TRUE(logged("no content under nothing-here"));
    // This variant gives its answer within the call, with no frame in between.
    EXPECT_EQ(catalogue->downloadSizeNow({"C"}), beta);
}

TEST_F(CatalogueFixture, ContentLoadsOnlyOnceTheDownloadOfItsBundleHasLanded) {
    auto before = catalogue->load<TextAsset>("A");
    await(before.operation());
    EXPECT_NE(before.error().message.find("not on the device"), std::string::npos) << before.error().describe();

    auto download = catalogue->downloadDependencies({"big"});
    // The first download already covers beta through "big". This one asks for beta again before
    // any frame has passed, so it has to join the transfer under way.
    auto overlapping = catalogue->downloadDependencies({"C"});
    // Taken before the first tick. The total is already known because the sizes come from the
    // catalogue, not from the replies.
    const DownloadStatus atStart = download.status();
    EXPECT_EQ(atStart.totalBytes, bundleSize("alpha") + bundleSize("beta"));
    EXPECT_EQ(atStart.downloadedBytes, 0u);
    EXPECT_FALSE(atStart.isDone);
    await(download.operation());
    await(overlapping.operation());
    ASSERT_TRUE(download.succeeded()) << download.error().describe();
    EXPECT_TRUE(overlapping.succeeded());
    EXPECT_EQ(download.status().downloadedBytes, download.status().totalBytes);
    EXPECT_FLOAT_EQ(download.status().fraction, 1.0f);
    EXPECT_EQ(http.countRequests("bundles/beta"), 1u) << "downloads that overlap share one transfer";

    for (const auto& [key, bytes] : {std::pair{"A", std::string(1000, 'a')},
                                     {"B", std::string(2000, 'b')},
                                     {"C", std::string(500, 'c')}}) {
        auto load = catalogue->load<TextAsset>(key);
        await(load.operation());
        ASSERT_TRUE(load.succeeded()) << load.error().describe();
        EXPECT_EQ(load.result()->text, bytes);
    }
    EXPECT_EQ(sizeOf({"big"}), 0u);
    // The count would also reveal a partial file that had not been renamed or removed.
    EXPECT_EQ(cacheFiles().size(), 2u) << "the two archives and nothing else";

    // Counted before the restart, so the comparison also shows that starting up sends no request.
    const std::size_t requests = http.requests().size();
    start();
    auto again = catalogue->downloadDependencies({"big"});
    await(again.operation());
    EXPECT_TRUE(again.succeeded());
    EXPECT_EQ(http.requests().size(), requests) << "a later run finds them in the cache";
    auto load = catalogue->load<TextAsset>("B");
    await(load.operation());
    EXPECT_TRUE(load.succeeded()) << load.error().describe();
}

TEST_F(CatalogueFixture, ABrokenBundleIsRejectedWithALogLineAndLeavesNothingInTheCache) {
    const std::string good = host.read("bundles/alpha.bundle");
    std::string flipped = good;
    // Changes one bit in the middle and keeps the length, so the size check passes and only the
    // digest can reveal it.
    flipped[flipped.size() / 2] ^= 0x20;
    // Here the client itself reports a broken transfer. The next case delivers short content as a
    // success, so the catalogue has to find the missing ten bytes from the size it expects.
    HttpResponse cut = ScriptedHttpClient::ok(good.substr(0, good.size() / 2));
    cut.outcome = HttpOutcome::Other;
    cut.error = "transfer closed with bytes remaining to read";
    const std::pair<HttpResponse, const char*> cases[] = {
        {cut, "transfer closed"},
        {ScriptedHttpClient::ok(good.substr(0, good.size() - 10)), "cut short"},
        {ScriptedHttpClient::ok(flipped), "SHA-256 does not match"},
        {ScriptedHttpClient::ok(good + "tail"), "longer than the catalogue says"},
        {ScriptedHttpClient::withStatus(500, "oops"), "HTTP status 500"},
        {ScriptedHttpClient::connectionError("host unreachable"), "host unreachable"},
    };
    for (const auto& [reply, reason] : cases) {
        // Without this, the rejection line of the previous case would satisfy the check for this
        // one.
        log.clear();
        // The scripted reply is used for one request only. After that the served folder answers
        // again, which is why the retry after the loop succeeds with no further setup.
        http.replyOnce("GET", kHost + "bundles/alpha.bundle", reply);
        auto download = catalogue->downloadDependencies({"A"});
        await(download.operation());
        EXPECT_FALSE(download.succeeded()) << reason;
        EXPECT_NE(download.error().message.find(reason), std::string::npos) << download.error().describe();
        EXPECT_TRUE(logged("content: bundle alpha rejected: ")) << reason;
        EXPECT_TRUE(cacheFiles().empty()) << reason << ": no partial file";
        // A refused bundle still counts in full as missing, so the next download request fetches
        // it again.
        EXPECT_EQ(sizeOf({"A"}), bundleSize("alpha")) << reason;
    }
    auto retry = catalogue->downloadDependencies({"A"});
    await(retry.operation());
    EXPECT_TRUE(retry.succeeded()) << retry.error().describe();
}

TEST_F(CatalogueFixture, AWellHashedButMalformedArchiveIsRejected) {
    // A catalogue that vouches for bytes that are no archive at all.
    const std::string garbage(1234, 'g');
    // Size and digest are rewritten to fit the garbage, so both of those checks pass. Only the
    // look at the archive's structure is left to refuse it.
    auto catalogueText = nlohmann::json::parse(shipped.read("catalog.json"));
    for (auto& b : catalogueText["bundles"]) {
        if (b["name"] == "alpha") {
            b["size"] = garbage.size();
            b["sha256"] = Sha256::of(garbage);
        }
    }
    shipped.write("catalog.json", catalogueText.dump(2));
    host.write("bundles/alpha.bundle", garbage);
    // The edited shipped catalogue takes effect only when a new run reads it.
    start();
    auto download = catalogue->downloadDependencies({"A"});
    await(download.operation());
    EXPECT_NE(download.error().message.find("malformed"), std::string::npos) << download.error().describe();
    EXPECT_TRUE(cacheFiles().empty());
}

TEST_F(CatalogueFixture, ADamagedCachedBundleIsRemovedAndCountedAgain) {
    auto download = catalogue->downloadDependencies({"A"});
    await(download.operation());
    ASSERT_TRUE(download.succeeded());
    const ContentBundle* alpha = catalogue->bundleOf(*catalogue->find("A"));
    const auto file = catalogue->cachedBundlePath(*alpha);
    std::string bytes = TempContentPack::readFile(file);
    // Flips one bit of the last byte and leaves the length alone, so a check by size cannot see
    // the damage.
    bytes[bytes.size() - 1] ^= 1;
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the next run starts.
    std::ofstream(file, std::ios::binary) << bytes;

    start();
    EXPECT_EQ(sizeOf({"A"}), 0u) << "same size: it looks present until it is opened";
    auto load = catalogue->load<TextAsset>("A");
    await(load.operation());
    // The damage comes to light when the load opens the archive. The load fails and the file is
    // deleted, so the bundle can be downloaded afresh.
    EXPECT_FALSE(load.succeeded());
    EXPECT_TRUE(logged("the cached bundle alpha is damaged"));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(sizeOf({"A"}), alpha->size);
}

TEST_F(CatalogueFixture, ANewerCatalogueOnTheHostIsTakenAndKeptForTheNextRun) {
    // Host and app still share one catalogue, so the hashes agree and the list of updates is
    // empty.
    auto unchanged = catalogue->checkForCatalogUpdates();
    await(unchanged.operation());
    ASSERT_TRUE(unchanged.succeeded()) << unchanged.error().describe();
    EXPECT_TRUE(unchanged.value().empty());

    host.add("D", "text/d.txt", "dee", {"big"}, "gamma");
    host.pack();
    auto check = catalogue->checkForCatalogUpdates();
    await(check.operation());
    ASSERT_TRUE(check.succeeded());
    // The check only names the catalogue that has changed. Nothing is replaced until that name is
    // passed to updateCatalogs().
    ASSERT_EQ(check.value(), std::vector<std::string>{"main"});
    auto update = catalogue->updateCatalogs(check.value());
    await(update.operation());
    ASSERT_TRUE(update.succeeded()) << update.error().describe();
    ASSERT_NE(catalogue->find("D"), nullptr);
    // The update reports its keys in catalogue order, so the entry added last comes last.
    EXPECT_EQ(update.value().front().keys.back(), "D");
    auto download = catalogue->downloadDependencies({"D"});
    await(download.operation());
    ASSERT_TRUE(download.succeeded()) << download.error().describe();

    // The shipped folder knows nothing of D. If the new run finds it, both the updated catalogue
    // and the bundle came from the cache.
    start();
    EXPECT_TRUE(logged("using the updated catalogue from the cache"));
    auto load = catalogue->load<TextAsset>("D");
    await(load.operation());
    EXPECT_EQ(load.succeeded() ? load.result()->text : load.error().describe(), "dee");

    // A new content pack in the app (a new version of it) makes the cached catalogue stale.
    shipped.add("E", "text/e.txt", "e");
    start();
    // D existed only in the host's catalogue, so it disappears together with the stale cached
    // copy, and E shows that the shipped catalogue is in use again.
    EXPECT_EQ(catalogue->find("D"), nullptr);
    EXPECT_NE(catalogue->find("E"), nullptr);
}

TEST_F(CatalogueFixture, AMalformedOrMismatchedOrOverreachingCatalogueIsRejected) {
    const std::string good = host.read("catalog.json");
    // Adds an entry without a bundle, which makes it built in. Its file would have to be in the
    // shipped pack, since an update cannot deliver built-in files.
    auto withBuiltIn = [&](const std::string& path) {
        auto c = nlohmann::json::parse(good);
        c["entries"].push_back({{"key", "X"}, {"path", path}});
        return c.dump();
    };
    const std::pair<std::string, const char*> cases[] = {
        {good.substr(0, good.size() / 2), "malformed"},
        {withBuiltIn("scenes/not-shipped.json"), "which this content pack lacks"},
        {withBuiltIn("../../etc/passwd"), "unsafe path"},
    };
    for (const auto& [text, reason] : cases) {
        log.clear();
        // The hash handler announces the hash of this very text, so the check reports an update
        // and the hash comparison passes. The refusal must then come from the content itself.
        host.write("catalog.json", text);
        auto check = catalogue->checkForCatalogUpdates();
        await(check.operation());
        ASSERT_TRUE(check.succeeded() && !check.value().empty()) << reason;
        auto update = catalogue->updateCatalogs(check.value());
        await(update.operation());
        EXPECT_FALSE(update.succeeded()) << reason;
        EXPECT_NE(update.error().message.find(reason), std::string::npos) << update.error().describe();
        EXPECT_TRUE(logged("content catalogue: the updated catalogue was rejected")) << reason;
        EXPECT_EQ(catalogue->find("X"), nullptr);
        EXPECT_NE(catalogue->find("A"), nullptr) << "the catalogue in use stays";
    }

    // The host announces one catalogue and then serves another (cut short or changed in between).
    host.write("catalog.json", withBuiltIn("scenes/a.json"));
    // This check sees the hash of the altered catalogue, whose extra entry points to a shipped
    // file and would be accepted.
    auto check = catalogue->checkForCatalogUpdates();
    await(check.operation());
    host.write("catalog.json", good);
    // The host now serves the old text and would announce its hash as well. The update can notice
    // the swap only by comparing with the hash obtained at the check.
    auto update = catalogue->updateCatalogs(check.value());
    await(update.operation());
    EXPECT_NE(update.error().message.find("does not match the hash"), std::string::npos) << update.error().describe();
}

TEST_F(CatalogueFixture, HalfWrittenFilesFromAnEarlierRunAreClearedAtStart) {
    // Nothing has been downloaded yet, so the test has to create the folder itself.
    std::filesystem::create_directories(cache.dir / "bundles");
    // One file is an unfinished download of a known bundle and the other a complete file of a
    // bundle the catalogue does not list. A new run must clear away both.
    std::ofstream(cache.dir / "bundles" / "alpha-0123456789abcdef.bundle.part") << "half";
    std::ofstream(cache.dir / "bundles" / "old-0000000000000000.bundle") << "replaced";
    start();
    EXPECT_TRUE(cacheFiles().empty());
}

TEST_F(CatalogueFixture, AKeptLoadIsReadOnceAndOneThatFailedIsTriedAgain) {
    auto first = catalogue->loadKept<TextAsset>("Scene");
    await(first.operation());
    ASSERT_TRUE(first.succeeded());
    // No frame passes between this call and the check below, so the result can only be the load
    // already held.
    auto second = catalogue->loadKept<TextAsset>("Scene");
    EXPECT_TRUE(second.isDone()) << "the kept load itself, already done";
    // Compares the results themselves, not their text: both callers share one loaded asset.
    EXPECT_EQ(second.result(), first.result());
    EXPECT_TRUE(catalogue->isKept("Scene"));

    // Not on the device until its bundle is downloaded: the failure is not kept.
    auto missing = catalogue->loadKept<TextAsset>("C");
    await(missing.operation());
    EXPECT_FALSE(missing.succeeded());
    // Keeping the failure would make all later calls for this key fail, even once the bundle has
    // arrived.
    EXPECT_FALSE(catalogue->isKept("C"));
    auto download = catalogue->downloadDependencies({"C"});
    await(download.operation());
    ASSERT_TRUE(download.succeeded()) << download.error().describe();
    auto again = catalogue->loadKept<TextAsset>("C");
    await(again.operation());
    EXPECT_TRUE(again.succeeded()) << "a later call tries again";
}
