#pragma once

#include <memory>

#include "platform/content/ContentCatalogue.h"
#include "platform/engine/AssetReference.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/VideoClip.h"
#include "platform/render/VideoDecoder.h"

namespace tromo::platform {

// Plays a clip into a render texture, advancing with frame time. With a video decoder installed the
// texture gets the clip's pictures; a clip the decoder cannot open ends at once.
class VideoPlayer : public Component {
    TROMO_COMPONENT(VideoPlayer)
public:
    std::shared_ptr<const VideoClip> clip;
    // A clip for the player to load by itself when none is given in code; `clip` is set once it arrives.
    AssetReference clipRef;
    std::shared_ptr<RenderTexture> targetTexture;
    bool isLooping = false;
    bool playOnAwake = false;
    // Raised when playback reaches the end of the clip.
    Event<VideoPlayer&> loopPointReached;

    void Play();
    void Pause();
    void Stop();
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return !playing_ && started_; }
    long frame() const { return frame_; }
    long frameCount() const { return clip ? clip->frameCount : 0; }
    double time() const { return time_; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void show(long frame);
    // Opens the pictures of the current clip once; false when the installed decoder cannot.
    bool openStream();

    AssetHandle<VideoClip> clipLoad_;
    std::shared_ptr<const VideoClip> streamClip_; // the clip `stream_` was opened for
    std::unique_ptr<VideoStream> stream_;
    bool endPending_ = false;
    bool playing_ = false;
    bool started_ = false;
    double time_ = 0;
    long frame_ = -1;
};

} // namespace tromo::platform
