#pragma once

#include "app/BasePopup.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

#include <memory>

namespace tromo::platform {
class RawImage;
class RenderTexture;
class Slider;
class VideoPlayer;
struct VideoClip;
} // namespace tromo::platform

namespace tromo {

// Plays one clip with the music silenced; the music comes back whenever the clip pauses or the popup goes.
// It closes itself at the clip's end. At most one is open.
class VideoPopup : public BasePopup {
    TROMO_COMPONENT(VideoPopup)
public:
    platform::Ref<platform::VideoPlayer> videoPlayer;
    // Shown while the clip is paused.
    platform::Ref<platform::GameObject> playButton;
    // Where the clip is, 0 to 1.
    platform::Ref<platform::Slider> videoSlider;
    platform::Ref<platform::RawImage> videoCanvas;
    std::shared_ptr<platform::RenderTexture> videoRT;
    bool isEnd = false;

    static platform::Ref<platform::GameObject> instanceObject;

    // Replaces an open one with one playing the clip.
    static void Create(std::shared_ptr<const platform::VideoClip> clip);

    void playVideo();
    void pauseVideo();
    void close();
    // Once: pauses (which brings the music back) and closes the popup.
    void end();

protected:
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    void setClip(std::shared_ptr<const platform::VideoClip> clip);

    platform::Subscription clipEnded_;
    bool ended_ = false;
};

} // namespace tromo
