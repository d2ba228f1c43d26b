// The cost of a video picture on the desktop: one frame of the intro clip decoded and converted on the
// decoder's worker thread, as the player waits for it on a virtual clock (the slowest way to play).

#include "platform/desktop/DesktopVideoDecoder.h"
#include "platform/engine/Log.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <nlohmann/json.hpp>

using namespace tromo::platform;

namespace {

void BM_DecodeIntroFrame(benchmark::State& state) {
    Log::setSink([](LogLevel, std::string_view) {});
    const std::filesystem::path content = TROMO_CONTENT_DIR;
    const auto description = nlohmann::json::parse(std::ifstream(content / "video/intro.json"));
    VideoClip clip;
    clip.name = "Intro Video";
    clip.width = description["width"];
    clip.height = description["height"];
    clip.frameCount = description["frameCount"];
    clip.frameRate = description["frameRate"];
    clip.source = "video/" + description["file"].get<std::string>();
    DesktopVideoDecoder decoder(content, WaitForFrames::Yes);
    auto stream = decoder.open(clip);
    if (!stream.ok()) {
        state.SkipWithError(stream.error().describe().c_str());
        return;
    }
    long index = 0;
    for (auto _ : state) {
        // Round the clip and back to its start, as a looping player does.
        benchmark::DoNotOptimize((*stream)->frame(index));
        index = (index + 1) % clip.frameCount;
    }
    state.counters["pixels"] = static_cast<double>(clip.width) * clip.height;
    Log::setSink({});
}
BENCHMARK(BM_DecodeIntroFrame)->Unit(benchmark::kMicrosecond);

} // namespace
