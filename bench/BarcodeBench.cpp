// Decoding one camera picture, as the tile scanner does once a second: the decoder beside a plain
// ZXing::ReadBarcode call on the same RGB picture, with a tile's barcode in view and with none. The
// decoder reads light-on-dark codes too, which the plain call does not; the ratios printed at the end
// say what that costs.

#include "platform/vision/BarcodeDecoder.h"
#include "platform/vision/PictureFrames.h"
#include "tests/platform/vision/CameraShot.h"

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <opencv2/imgproc.hpp>
#include <string>

namespace {

using namespace tromo;

const char* const kTile = "Luka-Petrovic_2024-25_S1_CHAMPION";
const testing::Shot kShot{"a tile on a table", 0.1, 0.8, 4};

// The camera pictures, made once: a tile with its barcode, and the same tile with the band covered.
const platform::CameraFrame& picture(bool withCode) {
    static const auto pictures = [] {
        cv::Mat covered = testing::tilePicture(kTile);
        const cv::Mat tile = covered.clone();
        cv::rectangle(covered, cv::Rect(8, 240, covered.cols - 16, 72), cv::Scalar(255, 255, 255),
                      cv::FILLED);
        return std::map<bool, platform::CameraFrame>{
            {true, platform::frameFromBgr(testing::shoot(tile, kShot))},
            {false, platform::frameFromBgr(testing::shoot(covered, kShot))}};
    }();
    return pictures.at(withCode);
}

void checkFound(benchmark::State& state, bool withCode, bool found) {
    if (found != withCode)
        state.SkipWithError(withCode ? "the tile's code was not found" : "a code was found where none is");
}

void BM_Decoder(benchmark::State& state) {
    const bool withCode = state.range(0) != 0;
    const platform::CameraFrame& frame = picture(withCode);
    const platform::BarcodeDecoder decoder;
    checkFound(state, withCode, decoder.decode(frame).has_value());
    for (auto _ : state)
        benchmark::DoNotOptimize(decoder.decode(frame));
}
BENCHMARK(BM_Decoder)->ArgName("code")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ReadBarcode(benchmark::State& state) {
    const bool withCode = state.range(0) != 0;
    const platform::CameraFrame& frame = picture(withCode);
    const ZXing::ImageView view(frame.pixels->data(), frame.width, frame.height, ZXing::ImageFormat::RGB);
    checkFound(state, withCode, ZXing::ReadBarcode(view).isValid());
    for (auto _ : state)
        benchmark::DoNotOptimize(ZXing::ReadBarcode(view));
}
BENCHMARK(BM_ReadBarcode)->ArgName("code")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The console report, then the decoder's time over the plain call's for each picture.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions, the median stands for the benchmark; without, its one run.
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((run.run_type == Run::RT_Iteration || median) && !run.error_occurred)
                times_[run.run_name.str()] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* code : {"1", "0"}) {
            const auto decoder = times_.find(std::string("BM_Decoder/code:") + code);
            const auto plain = times_.find(std::string("BM_ReadBarcode/code:") + code);
            if (decoder != times_.end() && plain != times_.end())
                std::printf("decoder / ReadBarcode, %s: %.3f\n",
                            *code == '1' ? "tile barcode in view" : "no code in view",
                            decoder->second / plain->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
