// Content delivery: the download-size check over a large catalogue, and a 50 MB bundle fetched from the
// devstack's content host on loopback, set against the same transfer by the curl command.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/content/ContentCatalogue.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/net/CurlHttpClient.h"
#include "services/devstack/Devstack.h"
#include "tools/ContentPack.h"

using namespace tromo;
using namespace tromo::platform;

namespace {

struct TempDir {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("tromo-bench-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    TempDir() { std::filesystem::create_directories(path); }
    ~TempDir() { std::filesystem::remove_all(path); }
    static int& counter() {
        static int n = 0;
        return n;
    }
};

void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// A pack of `entries` entries spread over remote bundles of `perBundle` entries each, every entry under
// its own key, a label shared by ten entries and the label "all".
void makePack(const std::filesystem::path& dir, int entries, int perBundle, std::size_t entryBytes) {
    nlohmann::json catalogue = {{"entries", nlohmann::json::array()}, {"bundles", nlohmann::json::array()}};
    for (int i = 0; i < entries; ++i) {
        const std::string bundle = "b" + std::to_string(i / perBundle);
        const std::string path = "items/" + std::to_string(i) + ".bin";
        writeFile(dir / path, std::string(entryBytes, static_cast<char>('a' + i % 26)));
        catalogue["entries"].push_back({{"key", "item" + std::to_string(i)},
                                        {"kind", "text"},
                                        {"path", path},
                                        {"labels", {"group" + std::to_string(i / 10), "all"}},
                                        {"bundle", bundle}});
        if (i % perBundle == 0) catalogue["bundles"].push_back({{"name", bundle}, {"location", "remote"}});
    }
    writeFile(dir / "catalog.json", catalogue.dump(2));
    std::string report;
    if (!tools::buildContentPack(dir, tools::PackMode::Write, report))
        std::fprintf(stderr, "%s", report.c_str());
}

void quietLog() {
    Log::setSink([](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error)
            std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    });
}

// 2,000 entries in 200 bundles, half of them already in the cache: how long the question "how much is
// still to fetch" takes, asked by every key and by one label.
void BM_DownloadSize2000Entries(benchmark::State& state) {
    quietLog();
    TempDir pack, cache;
    makePack(pack.path, 2000, 10, 16);
    Engine engine;
    ContentCatalogue catalogue(ContentCatalogue::Options{pack.path, cache.path, {}, nullptr});
    auto ready = catalogue.initialize();
    engine.tick(0.03f);
    for (const auto& b : catalogue.bundles()) {
        if (b.isRemote() && b.name.back() % 2 == 0)
            writeFile(catalogue.cachedBundlePath(b), std::string(b.size, 'x'));
    }
    std::vector<std::string> names;
    if (state.range(0) == 0) {
        for (int i = 0; i < 2000; ++i) names.push_back("item" + std::to_string(i));
    } else {
        names = {"all"};
    }
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        bytes = catalogue.downloadSizeNow(names);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes_to_fetch"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * 2000);
    state.SetLabel(state.range(0) == 0 ? "by 2000 keys" : "by one label");
}
BENCHMARK(BM_DownloadSize2000Entries)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The best of a few runs of the curl command over the same URL, in bytes per second, its body thrown
// away or written to a file.
double curlBytesPerSecond(const std::string& url, const std::filesystem::path& out) {
    double best = 0;
    for (int i = 0; i < 3; ++i) {
        const std::string command = "curl -s -o '" + out.string() + "' -w '%{speed_download}' '" + url + "'";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return 0;
        double speed = 0;
        if (std::fscanf(pipe, "%lf", &speed) != 1) speed = 0;
        ::pclose(pipe);
        best = std::max(best, speed);
    }
    return best;
}

// One 50 MiB bundle from the devstack's content host on loopback into the cache, hashed and checked as the
// app does it, with the engine's frames driving the client the way the headless app drives it.
void BM_Download50MB(benchmark::State& state) {
    quietLog();
    TempDir pack, cache;
    makePack(pack.path, 1, 1, 50u << 20);
    devstack::Devstack stack(devstack::makeAllModules());
    std::string error;
    if (!stack.start({0, pack.path / "devstack", pack.path}, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string host = stack.context().baseUrl + "/content/";
    Engine engine;
    CurlHttpClient http({33});
    ContentCatalogue catalogue(ContentCatalogue::Options{pack.path, cache.path, host, &http});
    auto ready = catalogue.initialize();
    engine.tick(0.03f);
    const ContentBundle& bundle = catalogue.bundles().back();
    double seconds = 0;
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        std::filesystem::remove(catalogue.cachedBundlePath(bundle));
        const auto start = std::chrono::steady_clock::now();
        auto download = catalogue.downloadDependencies({"item0"});
        while (!download.isDone()) engine.tick(1.0f / 30);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!download.succeeded()) {
            state.SkipWithError(download.error().describe().c_str());
            return;
        }
        bytes += bundle.size;
    }
    const double ours = static_cast<double>(bytes) / seconds;
    // Ours also hashes every byte and writes it to the cache; curl to /dev/null does neither, curl to a
    // file does the writing.
    const double curl = curlBytesPerSecond(host + bundle.file, "/dev/null");
    const double curlToFile = curlBytesPerSecond(host + bundle.file, cache.path / "curl.out");
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["ours_MBps"] = ours / 1e6;
    state.counters["curl_MBps"] = curl / 1e6;
    state.counters["ratio_to_curl"] = curl > 0 ? ours / curl : 0;
    state.counters["ratio_to_curl_to_file"] = curlToFile > 0 ? ours / curlToFile : 0;
}
BENCHMARK(BM_Download50MB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
