#include "platform/render/VideoPlayer.h"

#include <cmath>

#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/engine/Time.h"

namespace tromo::platform {

void VideoPlayer::bind(TypeBuilder<VideoPlayer>& b) { b.TROMO_FIELD(clipRef).TROMO_FIELD(isLooping).TROMO_FIELD(playOnAwake); }

std::optional<VideoClip> VideoClip::fromContent(const ContentEntry& entry, std::string_view bytes, std::string& error) {
    const auto data = nlohmann::json::parse(bytes, nullptr, false);
    if (!data.is_object()) {
        error = entry.path + " is not a clip description";
        return std::nullopt;
    }
    VideoClip clip;
    clip.name = entry.key;
    clip.width = data.value("width", 0);
    clip.height = data.value("height", 0);
    clip.frameCount = data.value("frameCount", 0L);
    clip.frameRate = data.value("frameRate", 30.0);
    clip.file = data.value("file", "");
    if (clip.width <= 0 || clip.height <= 0 || clip.frameCount <= 0 || clip.frameRate <= 0) {
        error = entry.path + " needs a positive width, height, frameCount and frameRate";
        return std::nullopt;
    }
    return clip;
}

void VideoPlayer::Awake() {
    ContentCatalogue* content = services().content;
    if (!clip && clipRef.isSet() && content) {
        clipLoad_ = content->load<VideoClip>(clipRef.key);
        clipLoad_.operation().then([self = Ref<VideoPlayer>(this)](const auto& op) {
            if (!self) return;
            if (!op.succeeded()) {
                Log::error("video: cannot load " + self->clipRef.key + ": " + op.error().describe());
                return;
            }
            self->clip = op.value();
            if (self->playOnAwake) self->Play();
        });
    }
    if (playOnAwake) Play();
}

void VideoPlayer::OnDestroy() { clipLoad_.release(); }

void VideoPlayer::Play() {
    if (!clip) return;
    playing_ = true;
    started_ = true;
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
    frame_ = frame;
    if (targetTexture) targetTexture->frame = frame;
}

void VideoPlayer::Update() {
    if (!playing_ || !clip) return;
    time_ += Time::deltaTime();
    long frame = static_cast<long>(std::floor(time_ * clip->frameRate));
    if (frame < clip->frameCount) {
        show(frame);
        return;
    }
    if (isLooping) {
        time_ = std::fmod(time_, clip->length());
        show(static_cast<long>(std::floor(time_ * clip->frameRate)));
    } else {
        show(clip->frameCount - 1);
        playing_ = false;
    }
    Ref<VideoPlayer> self(this);
    loopPointReached.invoke(*this);
}

} // namespace tromo::platform
