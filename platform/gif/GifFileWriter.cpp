/*
 * Turns a list of equally sized RGBA pictures into an animated GIF on disk. Worker threads reduce
 * the pictures to palettes and indices in no fixed finishing order, while the calling thread takes
 * the results in frame order and does the writing through giflib, so the file handle stays on one
 * thread. The two sides meet in a table of slots guarded by one mutex and a condition variable.
 * Output goes to a temporary neighbour of the target, which is renamed into place once it has been
 * closed without error.
 */
#include "platform/gif/GifFileWriter.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <gif_lib.h>
#include <libimagequant.h>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace tromo::platform {

namespace {

struct IndexedFrame {
    std::vector<GifColorType> palette;
    std::vector<GifByteType> indices;
};

struct LiqAttrDeleter {
    void operator()(liq_attr* a) const { liq_attr_destroy(a); }
};
struct LiqImageDeleter {
    void operator()(liq_image* i) const { liq_image_destroy(i); }
};
struct LiqResultDeleter {
    void operator()(liq_result* r) const { liq_result_destroy(r); }
};

// A libimagequant failure becomes an empty result, which the writing thread turns into an error.
// Settings outside the library's ranges are clamped, so a palette size of 1 becomes 2 and a speed
// of 20 becomes 10.
std::optional<IndexedFrame> quantize(const Picture& frame, int paletteSize, int speed) {
    std::unique_ptr<liq_attr, LiqAttrDeleter> attr(liq_attr_create());
    if (!attr)
        return std::nullopt;
    liq_set_max_colors(attr.get(), std::clamp(paletteSize, 2, 256));
    liq_set_speed(attr.get(), std::clamp(speed, 1, 10));
    // The image refers to the frame's pixels instead of copying them, so the picture must stay
    // alive and unchanged until quantising ends. The final 0 selects the library's default gamma.
    std::unique_ptr<liq_image, LiqImageDeleter> image(
        liq_image_create_rgba(attr.get(), frame.rgba.data(), frame.width, frame.height, 0));
    if (!image)
        return std::nullopt;
    liq_result* raw = nullptr;
    if (liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK)
        return std::nullopt;
    std::unique_ptr<liq_result, LiqResultDeleter> result(raw);
    liq_set_dithering_level(result.get(), 1.0f);
    IndexedFrame out;
    out.indices.resize(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
    if (liq_write_remapped_image(result.get(), image.get(), out.indices.data(), out.indices.size()) != LIQ_OK)
        return std::nullopt;
    // The palette is read after remapping because libimagequant may still adjust its colours
    // during that step. Entry alpha is dropped here, as a GIF colour table holds only red, green
    // and blue.
    const liq_palette* palette = liq_get_palette(result.get());
    for (unsigned i = 0; i < palette->count; ++i)
        out.palette.push_back({palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
    return out;
}

// A GIF colour table holds a power of two entries.
int colourTableSize(std::size_t colours) {
    // Doubles from 2 until the colours fit: 5 colours go through 2 and 4 to 8, and 1 colour still
    // gets 2.
    int size = 2;
    while (static_cast<std::size_t>(size) < colours)
        size *= 2;
    return size;
}

// Closes the handle on the early returns, where an error is already being reported, so the close
// error is dropped. The successful path releases the handle and closes it itself to see that
// error.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

// A negative count writes no extension, which makes players stop after one pass. Otherwise the
// count goes out as two bytes, low byte first: 300 becomes 44 and 1. Only the lowest 16 bits are
// kept.
bool putLoop(GifFileType* gif, int repeat) {
    if (repeat < 0)
        return true;
    static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    const GifByteType loop[] = {1, static_cast<GifByteType>(repeat & 0xff),
                                static_cast<GifByteType>((repeat >> 8) & 0xff)};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof kApplication, kApplication) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof loop, loop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
}

// The control block has to come before the image it applies to, followed by the image descriptor
// with its colour table and then the pixels.
bool putFrame(GifFileType* gif, const IndexedFrame& frame, int width, int height, int delay) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_OK)
        return false;

    std::vector<GifColorType> colours = frame.palette;
    // giflib refuses a colour map whose size is not a power of two, so the table is padded with
    // black. The indices refer only to the real entries before the padding.
    colours.resize(static_cast<std::size_t>(colourTableSize(colours.size())), GifColorType{0, 0, 0});
    std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(
        GifMakeMapObject(static_cast<int>(colours.size()), colours.data()), GifFreeMapObject);
    if (!map)
        return false;
    if (EGifPutImageDesc(gif, 0, 0, width, height, false, map.get()) != GIF_OK)
        return false;
    // giflib takes a non-const buffer but does not write to it.
    auto* pixels = const_cast<GifByteType*>(frame.indices.data());
    return EGifPutLine(gif, pixels, width * height) == GIF_OK;
}

// The frames quantised by a pool of threads, handed out in frame order.
class QuantizePool {
public:
    // The pool keeps references to the frames and settings, so both must outlive it. With no
    // thread count set it uses the core count, or 1 if that is unknown, and never starts more
    // threads than there are frames: 8 cores and 3 frames give 3 workers.
    QuantizePool(const std::vector<Picture>& frames, const GifFileSettings& settings,
                 const std::atomic<bool>* cancel)
        : frames_(frames), settings_(settings), cancel_(cancel), done_(frames.size()) {
        unsigned count = settings.threads > 0 ? static_cast<unsigned>(settings.threads)
                                              : std::max(1u, std::thread::hardware_concurrency());
        count = std::min<unsigned>(count, static_cast<unsigned>(std::max<std::size_t>(1, frames.size())));
        for (unsigned i = 0; i < count; ++i)
            workers_.emplace_back([this] { run(); });
    }
    // Frames already being quantised are finished, those not yet started are skipped, and the
    // joins ensure that no worker touches the members after they are destroyed.
    ~QuantizePool() {
        stopping_ = true;
        for (auto& worker : workers_)
            worker.join();
    }
    QuantizePool(const QuantizePool&) = delete;
    QuantizePool& operator=(const QuantizePool&) = delete;

    // Waits for frame `index`; none when it could not be quantised. Each frame is taken once.
    std::optional<IndexedFrame> take(std::size_t index) {
        std::unique_lock lock(mutex_);
        // The predicate also covers a frame that was finished before the wait began, whose
        // notification has already passed.
        ready_.wait(lock, [&] { return done_[index].finished; });
        return std::move(done_[index].frame);
    }

private:
    // The flag separates a frame still in progress from one that finished without a result.
    struct Slot {
        bool finished = false;
        std::optional<IndexedFrame> frame;
    };

    void run() {
        for (;;) {
            // The atomic counter gives each index to exactly one worker.
            const std::size_t index = next_.fetch_add(1);
            if (index >= frames_.size())
                return;
            std::optional<IndexedFrame> frame;
            // After a stop or cancel the workers still run through the remaining indices and mark
            // them finished without a frame, so a waiting take cannot hang.
            if (!stopping_ && !(cancel_ && cancel_->load()))
                frame = quantize(frames_[index], settings_.paletteSize, settings_.quantizerSpeed);
            {
                std::lock_guard lock(mutex_);
                done_[index] = {true, std::move(frame)};
            }
            ready_.notify_all();
        }
    }

    const std::vector<Picture>& frames_;
    const GifFileSettings& settings_;
    const std::atomic<bool>* cancel_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<Slot> done_;
    std::vector<std::thread> workers_;
};

} // namespace

// Each delay is the difference of two rounded running times, so rounding errors do not add up. At
// 15 frames a second the times are 0, 7, 13 and 20, giving delays of 7, 6 and 7: exactly 20
// hundredths for three frames.
int gifFrameDelay(int index, int framesPerSecond) {
    const int fps = std::max(1, framesPerSecond);
    const auto at = [fps](int i) { return (i * 200 / fps + 1) / 2; }; // hundredths, rounded half up
    return at(index + 1) - at(index);
}

Result<Done> writeGifFile(const std::string& path, const std::vector<Picture>& frames,
                          const GifFileSettings& settings, const std::function<void(float)>& progress,
                          const std::atomic<bool>* cancel) {
    if (frames.empty())
        return Error::client("no frames to write");
    const int width = frames.front().width, height = frames.front().height;
    // Sizes are checked before anything is created on disk, since one screen size and one pixel
    // count serve the whole file.
    for (const Picture& frame : frames) {
        if (frame.isEmpty() || frame.width != width || frame.height != height)
            return Error::client("the frames are not all pictures of one size");
    }
    namespace fs = std::filesystem;
    const fs::path target(path);
    // The temporary file sits in the target's own folder, so the final step is a rename within one
    // directory.
    const fs::path partial = fs::path(path + ".part");
    std::error_code ec;
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), ec);

    const auto fail = [&](std::string why) -> Result<Done> {
        std::error_code ignored;
        fs::remove(partial, ignored);
        return Error::of(Error::Kind::Client, std::move(why));
    };
    {
        int openError = 0;
        // Passing false lets giflib overwrite a partial file left by an earlier run.
        std::unique_ptr<GifFileType, GifCloser> gif(EGifOpenFileName(partial.c_str(), false, &openError));
        if (!gif)
            return fail("the GIF file could not be created: " + std::string(GifErrorString(openError)));
        // The version must be chosen before the screen descriptor, which writes the file header;
        // the loop and delay extensions belong to the newer GIF format.
        EGifSetGifVersion(gif.get(), true);
        if (EGifPutScreenDesc(gif.get(), width, height, 8, 0, nullptr) != GIF_OK ||
            !putLoop(gif.get(), settings.repeat))
            return fail("the GIF header could not be written");

        QuantizePool pool(frames, settings, cancel);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            std::optional<IndexedFrame> frame = pool.take(i);
            // Cancellation is tested before the missing frame, because cancelled workers also
            // deliver empty frames and the error should name the real cause.
            if (cancel && cancel->load())
                return fail("the GIF write was cancelled");
            if (!frame)
                return fail("a frame could not be quantised");
            if (!putFrame(gif.get(), *frame, width, height,
                          gifFrameDelay(static_cast<int>(i), settings.framesPerSecond)))
                return fail("a GIF frame could not be written");
            // With 4 frames this reports 0.25, 0.5, 0.75 and 1. The final 1 comes before the file
            // is closed and renamed, so it does not yet mean success.
            if (progress)
                progress(static_cast<float>(i + 1) / static_cast<float>(frames.size()));
        }
        int closeError = 0;
        // Releasing the handle first prevents a second close by the deleter. The result matters
        // because closing writes the end of the file.
        if (EGifCloseFile(gif.release(), &closeError) != GIF_OK)
            return fail("the GIF file could not be finished: " + std::string(GifErrorString(closeError)));
    }
    fs::rename(partial, target, ec);
    if (ec)
        return fail("the GIF file could not be put in place");
    return Done{};
}

} // namespace tromo::platform
