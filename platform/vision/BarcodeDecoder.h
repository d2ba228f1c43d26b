#pragma once

#include "platform/engine/Event.h"
#include "platform/engine/Operation.h"
#include "platform/vision/CameraFrame.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tromo::platform {

// One code read from a picture.
struct Barcode {
    std::string format; // the symbology as the decoding library names it: "Code128", "QRCode", "EAN-13" ...
    std::string text;

    bool operator==(const Barcode&) const = default;
};

// Reads barcodes of every symbology ZXing-cpp knows, turned any way, dark on light or light on dark: the
// library has no switch for inverted codes, so a picture without a code is inverted and read again. It
// reads mirrored symbols as they are, so a front camera's frames need no turning back.
class BarcodeDecoder {
public:
    BarcodeDecoder();
    // Pending decodes fail: their operations complete with an error.
    ~BarcodeDecoder();
    BarcodeDecoder(const BarcodeDecoder&) = delete;
    BarcodeDecoder& operator=(const BarcodeDecoder&) = delete;

    // On the calling thread: the first code found, or none. In a frame larger than 640x480 without a
    // dark-on-light code, light-on-dark ones are looked for only where strong edges are dense (bars and
    // modules up to about 16 pixels wide), which keeps the retry to a small share of the first reading.
    std::optional<Barcode> decode(const CameraFrame& frame) const;
    // On the calling thread: every code in the picture, the dark-on-light ones first; the inverted
    // picture is read whole.
    std::vector<Barcode> decodeAll(const CameraFrame& frame) const;

    // Decodes on the decoder's own thread, one frame after the other; the operation completes on the main
    // thread in a later frame. Needs the running engine, whose frames deliver the results.
    Operation<std::optional<Barcode>> decodeInBackground(CameraFrame frame);

private:
    struct Job {
        CameraFrame frame;
        Promise<std::optional<Barcode>> promise; // touched on the main thread only
        std::optional<Barcode> found;
    };
    void work(std::stop_token stop);
    void deliver();

    std::mutex mutex_;
    std::condition_variable_any queued_;
    std::deque<std::shared_ptr<Job>> waiting_;
    std::vector<std::shared_ptr<Job>> finished_;
    Subscription frameHook_;
    bool closed_ = false; // main thread only
    std::jthread worker_; // last: stopped and joined before the queues go
};

} // namespace tromo::platform
