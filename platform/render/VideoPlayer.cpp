/*
 * Reads clip descriptions and plays clips by adding up frame time. Awake may start a load whose
 * completion sets the clip, and Play opens the picture stream and marks the player as running.
 * Update then turns the elapsed time into a frame number, which show() passes on to the texture.
 * Time alone decides the frame and the end, so a missing decoder does not change how long a clip
 * lasts.
 */
#include "platform/render/VideoPlayer.h"

#include <cmath>
#include <filesystem>

#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/engine/Time.h"
#include "platform/json/JsonFields.h"

namespace tromo::platform {

void VideoPlayer::bind(TypeBuilder<VideoPlayer>& b) { b.TROMO_FIELD(clipRef).TROMO_FIELD(isLooping).TROMO_FIELD(playOnAwake); }

Result<VideoClip> VideoClip::fromContent(const ContentEntry& entry, std::string_view bytes) {
    auto parsed = parseDocument(bytes, entry.path);
    if (!parsed.ok()) {
        return parsed.error();
    }
    JsonFields data(parsed.value(), entry.path);
    VideoClip clip;
    clip.name = entry.key;
    clip.width = data.integer("width", 0, 1, kMaxSide);
    clip.height = data.integer("height", 0, 1, kMaxSide);
    clip.frameCount = data.integer("frameCount", 0L, 1L, kMaxFrames);
    clip.frameRate = data.number("frameRate", 30.0, 0.0, kMaxFrameRate);
    clip.file = data.text("file");
    if (!data.ok()) {
        return data.error();
    }
    // The description "video/intro.json" with the file "intro.mp4" gives "video/intro.mp4", with
    // forward slashes on every platform.
    clip.source = (std::filesystem::path(entry.path).parent_path() / clip.file).generic_string();
    // Keeps zeros out of a clip, whether from a fallback above or a given rate of 0: length()
    // would be 0 and looping takes a remainder by it.
    if (clip.width <= 0 || clip.height <= 0 || clip.frameCount <= 0 || clip.frameRate <= 0) {
        return Error::badData(entry.path + " needs a positive width, height, frameCount and frameRate");
    }
    return clip;
}

void VideoPlayer::Awake() {
    ContentCatalogue* content = services().content;
    if (!clip && clipRef.isSet() && content) {
        clipLoad_ = content->load<VideoClip>(clipRef.key);
        clipLoad_.operation().then([self = Ref<VideoPlayer>(this)](const auto& op) {
            // The load may finish after the player is gone, so the callback holds a Ref and checks
            // it first.
            if (!self) return;
            if (!op.succeeded()) {
                Log::error("video: cannot load " + self->clipRef.key + ": " + op.error().describe());
                return;
            }
            self->clip = op.value();
            if (self->playOnAwake) self->Play();
        });
    }
    // Starts a clip that is already set; while one is still loading, Play does nothing and the
    // callback above starts it.
    if (playOnAwake) Play();
}

void VideoPlayer::OnDestroy() {
    clipLoad_.release();
    stream_.reset();
}

bool VideoPlayer::openStream() {
    VideoDecoder* decoder = VideoDecoder::current();
    if (!decoder) return true;
    // The clip is remembered before it is opened, so a repeated call reuses the stream, or reports
    // the same failure without a second attempt and log line.
    if (streamClip_ == clip) return stream_ != nullptr;
    streamClip_ = clip;
    auto opened = decoder->open(*clip);
    if (!opened.ok()) {
        stream_.reset();
        Log::error("video: cannot play " + clip->name + ": " + opened.error().describe());
        return false;
    }
    stream_ = std::move(opened).value();
    return true;
}

void VideoPlayer::Play() {
    if (!clip) return;
    if (!openStream()) {
        // A clip that cannot be shown ends at once, so that whoever waits for its end goes on. The end is
        // raised by the next update: callers subscribe to it right after asking for playback.
        playing_ = false;
        started_ = false;
        endPending_ = true;
        return;
    }
    playing_ = true;
    started_ = true;
    // A paused player keeps its frame and resumes there; only a fresh or stopped one, at -1, shows
    // frame 0.
    if (frame_ < 0) show(0);
}

void VideoPlayer::Pause() { playing_ = false; }

void VideoPlayer::Stop() {
    playing_ = false;
    started_ = false;
    time_ = 0;
    frame_ = -1;
}

void VideoPlayer::show(long frame) {
    // Set before the checks below, so frame() advances even without a texture or pictures.
    frame_ = frame;
    if (!targetTexture) return;
    targetTexture->frame = frame;
    if (!stream_ || streamClip_ != clip) return; // no pictures, or a new clip not started yet
    if (auto picture = stream_->frame(frame))
        targetTexture->setPixels(picture->rgb, picture->width, picture->height);
}

void VideoPlayer::Update() {
    if (endPending_) {
        // Cleared before the event, so a listener that calls Play on another failing clip can set
        // it again for the next update.
        endPending_ = false;
        loopPointReached.invoke(*this);
        return;
    }
    if (!playing_ || !clip) return;
    time_ += Time::deltaTime();
    // At 15 frames a second, 1.5 s gives 22.5 and so frame 22; a clip of 120 frames ends once the
    // time reaches 8 s.
    long frame = static_cast<long>(std::floor(time_ * clip->frameRate));
    if (frame < clip->frameCount) {
        show(frame);
        return;
    }
    if (isLooping) {
        // The overshoot is kept so that loops do not drift: 8.2 s into an 8 s clip becomes 0.2 s,
        // frame 3 at 15 a second.
        time_ = std::fmod(time_, clip->length());
        show(static_cast<long>(std::floor(time_ * clip->frameRate)));
    } else {
        // A long step may jump past the last frame, so it is shown explicitly.
        show(clip->frameCount - 1);
        playing_ = false;
    }
    Ref<VideoPlayer> self(this);
    loopPointReached.invoke(*this);
}

} // namespace tromo::platform
