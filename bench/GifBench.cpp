// Encoding a full recording (15 s at 15 frames a second of 480 x 270) with the app's GIF writer, and the
// same frames with ImageMagick's convert at the same palette size, for comparison in the same run. The
// real-time ratio counter is wall time over the 15 s recorded: the target is at most 0.5.
#include "platform/gif/GifFileWriter.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

using namespace tromo::platform;
namespace fs = std::filesystem;

namespace {

// Draws one synthetic recording and times two encoders on it, reporting output size and speed the
// same way for both. The frames are made once in memory and then dumped as image files, so the
// in-process writer takes the pictures while the external command reads the files. Both benchmarks
// fetch their input before the timed loop, which keeps drawing and dumping out of the result. Size
// and palette are shared through these constants, but the frame rate is also spelled out in the
// command's delay and must be changed there too.
constexpr int kWidth = 480, kHeight = 270, kFps = 15, kSeconds = 15, kPalette = 256;

// Camera-like frames: a lit, slowly panning background with a few moving shapes and sensor noise, so
// every frame needs its own palette and differs from the last.
const std::vector<Picture>& recording() {
    // Built on the first call and kept until the process ends: 15 x 15 = 225 frames, which at four
    // bytes a pixel come to about 117 MB.
    static const std::vector<Picture> frames = [] {
        std::vector<Picture> out;
        // The fixed seed repeats the same noise from run to run, so timings and file sizes stay
        // comparable.
        std::mt19937 noise(7);
        std::uniform_int_distribution<int> grain(-6, 6);
        for (int f = 0; f < kFps * kSeconds; ++f) {
            Picture p = Picture::blank(kWidth, kHeight);
            const float t = static_cast<float>(f) / kFps;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    // Adding time to x pans the background by 20 pixels a second, about 1.3 pixels
                    // a frame.
                    const float fx = static_cast<float>(x) + 20.0f * t, fy = static_cast<float>(y);
                    float r = 110 + 60 * std::sin(fx * 0.013f) + 30 * std::cos(fy * 0.021f);
                    float g = 90 + 50 * std::sin(fy * 0.017f + t) + 20 * std::sin(fx * 0.007f);
                    float b = 70 + 40 * std::cos((fx + fy) * 0.011f);
                    for (int k = 0; k < 3; ++k) {
                        const float cx = 240 + 150 * std::sin(t * (0.7f + 0.3f * k) + k * 2.0f);
                        const float cy = 135 + 80 * std::cos(t * (0.5f + 0.2f * k) + k);
                        const float d = std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy);
                        // The discs have radii 40, 50 and 60, so dividing by 60 keeps the shade
                        // above zero up to the widest edge. Each disc sets its own channel and
                        // dims the other two, so where discs overlap the later one darkens the
                        // earlier one's colour.
                        if (d < 40.0f + 10.0f * k) {
                            const float shade = 1.0f - d / 60.0f;
                            r = k == 0 ? 230 * shade + 20 : r * 0.4f;
                            g = k == 1 ? 200 * shade + 30 : g * 0.5f;
                            b = k == 2 ? 210 * shade + 25 : b * 0.6f;
                        }
                    }
                    std::uint8_t* px = p.pixel(x, y);
                    // Clamping comes before the cast because converting a float outside the byte
                    // range is undefined. A red disc's centre is 230 + 20 = 250, and grain of 6
                    // would make it 256.
                    px[0] = static_cast<std::uint8_t>(
                        std::clamp(r + static_cast<float>(grain(noise)), 0.0f, 255.0f));
                    px[1] = static_cast<std::uint8_t>(
                        std::clamp(g + static_cast<float>(grain(noise)), 0.0f, 255.0f));
                    px[2] = static_cast<std::uint8_t>(
                        std::clamp(b + static_cast<float>(grain(noise)), 0.0f, 255.0f));
                    px[3] = 255;
                }
            out.push_back(std::move(p));
        }
        return out;
    }();
    return frames;
}

fs::path workDir() {
    // The process id in the name keeps simultaneous runs apart, and the static makes the dump
    // happen once, whichever benchmark asks first.
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("gif-bench-" + std::to_string(::getpid()));
        fs::create_directories(d / "frames");
        int i = 0;
        for (const Picture& frame : recording()) {
            char name[32];
            // Zero padding makes name order equal frame order: f0002 sorts before f0010.
            std::snprintf(name, sizeof name, "f%04d.ppm", i++);
            std::ofstream out(d / "frames" / name, std::ios::binary);
            out << "P6\n" << kWidth << ' ' << kHeight << "\n255\n";
            // Binary PPM holds three bytes a pixel, so the loop steps over four and writes three,
            // dropping alpha.
            for (std::size_t p = 0; p < frame.rgba.size(); p += 4)
                out.write(reinterpret_cast<const char*>(&frame.rgba[p]), 3);
        }
        return d;
    }();
    return dir;
}

void report(benchmark::State& state, const fs::path& file, double wallSeconds) {
    // The existence check matters after a failed encode, since file_size throws when the file is
    // missing.
    state.counters["file_bytes"] = static_cast<double>(fs::exists(file) ? fs::file_size(file) : 0);
    // Average seconds per encode over the seconds recorded: 18 s for three iterations is 6 s each,
    // and 6 / 15 gives 0.4.
    state.counters["realtime_ratio"] = wallSeconds / static_cast<double>(state.iterations()) / kSeconds;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_GifWriter(benchmark::State& state) {
    const auto& frames = recording();
    const fs::path file = workDir() / "tromo.gif";
    GifFileSettings settings;
    settings.framesPerSecond = kFps;
    settings.paletteSize = kPalette;
    double wall = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto written = writeGifFile(file.string(), frames, settings);
        wall += secondsSince(start);
        if (!written.ok())
            state.SkipWithError(written.error().describe().c_str());
    }
    report(state, file, wall);
}
BENCHMARK(BM_GifWriter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Unlike the in-process writer, this timing includes starting a process and reading the frames
// from disk. The delay 100x1500 means 100 ticks of 1/1500 s, which is 1/15 s a frame. The file
// pattern is inside quotes, so convert expands it rather than the shell.
void BM_ImageMagickConvert(benchmark::State& state) {
    const fs::path dir = workDir();
    const fs::path file = dir / "convert.gif";
    // Same delays on average (100/15 hundredths), same palette size, looping for ever.
    const std::string command = "convert -delay 100x1500 -loop 0 '" + (dir / "frames").string() +
                                "/f*.ppm' -colors " + std::to_string(kPalette) + " '" + file.string() +
                                "' 2>/dev/null";
    double wall = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        wall += secondsSince(start);
        if (status != 0)
            state.SkipWithError("convert is not installed or failed");
    }
    report(state, file, wall);
}
// Real time is needed here because the work happens in a child process, whose CPU time is not
// counted as the benchmark's own.
BENCHMARK(BM_ImageMagickConvert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
