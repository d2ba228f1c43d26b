/*
 * Turns what the AR view shows into RGBA pictures for the GIF encoder. Start builds one Reader and
 * hands it to the encoder, which pulls frames through readFrame: from the shared view capture if
 * there is one, otherwise from the camera's background texture. Update polls the encoder and,
 * while it is not recording, has the Reader drop what the capture still holds.
 */
#include "ar/ARViewFrameSource.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/gif/GifEncoder.h"
#include "platform/gif/GifFrameSource.h"
#include "platform/render/Camera.h"
#include "platform/share/ShareServices.h"
#include "platform/share/ViewCapture.h"
#include "platform/ui/Texture.h"

namespace tromo {

using namespace platform;

std::optional<Picture> pictureOf(const Texture& texture) {
    const std::optional<TexturePixels> pixels = texture.pixels();
    if (!pixels || !pixels->data || pixels->width <= 0 || pixels->height <= 0)
        return std::nullopt;
    const auto step = static_cast<std::size_t>(pixels->bytesPerPixel);
    if (step != 1 && step != 3 && step != 4)
        return std::nullopt;
    Picture picture = Picture::blank(pixels->width, pixels->height);
    // Widened before multiplying, so a large texture does not overflow int.
    const std::size_t count =
        static_cast<std::size_t>(pixels->width) * static_cast<std::size_t>(pixels->height);
    for (std::size_t i = 0; i < count; ++i) {
        // Rows are read as tightly packed: with 3 bytes per pixel, pixel 2 comes from byte 6 and
        // goes to byte 8.
        const std::uint8_t* from = pixels->data + i * step;
        std::uint8_t* to = picture.rgba.data() + i * 4;
        // A grey picture has one channel, read as all three.
        to[0] = from[0];
        to[1] = step == 1 ? from[0] : from[1];
        to[2] = step == 1 ? from[0] : from[2];
        to[3] = step == 4 ? from[3] : 255;
    }
    return picture;
}

class ARViewFrameSource::Reader final : public GifFrameSource {
public:
    explicit Reader(Ref<Camera> camera) : camera_(std::move(camera)) {}

    std::optional<Picture> readFrame() override {
        if (ViewCapture* view = shareServices().view) {
            // Set whatever takeView returns, so that a read still under way is forgotten too.
            readingView_ = true;
            return view->takeView();
        }
        const Camera* camera = camera_.get();
        return camera && camera->backgroundTexture ? pictureOf(*camera->backgroundTexture) : std::nullopt;
    }

    // Once the encoder stops asking, a layer read back for it is from the recording that ended; the next
    // recording must not start with it.
    void recordingOver() {
        // Update calls this on each frame without a recording; the flag limits forget to once
        // after the last capture read.
        if (!readingView_)
            return;
        readingView_ = false;
        if (ViewCapture* view = shareServices().view)
            view->forget();
    }

private:
    Ref<Camera> camera_;
    bool readingView_ = false;
};

void ARViewFrameSource::bind(TypeBuilder<ARViewFrameSource>& b) {
    b.TROMO_FIELD(arCamera);
}

ARViewFrameSource::~ARViewFrameSource() = default;

void ARViewFrameSource::Start() {
    if (!arCamera)
        arCamera = gameObject().GetComponent<Camera>();
    reader_ = std::make_shared<Reader>(arCamera);
    if (GifEncoder* encoder = GifEncoder::instance.get())
        encoder->setFrameSource(reader_);
}

void ARViewFrameSource::Update() {
    const GifEncoder* encoder = GifEncoder::instance.get();
    if (reader_ && !(encoder && encoder->isRecording()))
        reader_->recordingOver();
}

void ARViewFrameSource::OnDestroy() {
    if (reader_)
        reader_->recordingOver();
    reader_.reset();
}

} // namespace tromo
