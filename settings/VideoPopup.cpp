/*
 * Plays a clip by having the player render into a texture that a raw image shows. setClip joins
 * clip, texture and image; playVideo and pauseVideo then switch the game's audio and the play
 * button the opposite way to the video. The player's loopPointReached event, Update on the last
 * frame and close all lead to end(), where ended_ lets the closing work run once. OnDestroy does
 * the audio part for a popup that goes without passing through end().
 */
#include "settings/VideoPopup.h"

#include "account/SinglePopup.h"
#include "audio/AudioManager.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/VideoClip.h"
#include "platform/render/VideoPlayer.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Slider.h"

namespace tromo {

using namespace platform;

Ref<GameObject> VideoPopup::instanceObject;

namespace {

constexpr int kDepthBits = 24;

} // namespace

void VideoPopup::bind(TypeBuilder<VideoPopup>& b) {
    bindBase(b);
    b.TROMO_FIELD(videoPlayer).TROMO_FIELD(playButton).TROMO_FIELD(videoSlider).TROMO_FIELD(videoCanvas);
    b.TROMO_METHOD(playVideo).TROMO_METHOD(pauseVideo).TROMO_METHOD(close).TROMO_METHOD(end);
}

void VideoPopup::Create(std::shared_ptr<const VideoClip> clip) {
    openSinglePopup("VideoPopup", instanceObject, [clip = std::move(clip)](GameObject& object) {
        if (auto* popup = object.GetComponent<VideoPopup>())
            popup->setClip(clip);
    });
}

void VideoPopup::setClip(std::shared_ptr<const VideoClip> clip) {
    VideoPlayer* player = videoPlayer.get();
    if (!player || !clip)
        return;
    // The texture takes the clip's own size, which has to be read here, before std::move below
    // empties the pointer.
    videoRT =
        std::make_shared<RenderTexture>(clip->width, clip->height, kDepthBits, RenderTextureFormat::ARGB32);
    player->clip = std::move(clip);
    player->targetTexture = videoRT;
    if (RawImage* image = videoCanvas.get())
        image->texture = videoRT;
    clipEnded_ = player->loopPointReached.subscribe([this](VideoPlayer&) { end(); });
}

void VideoPopup::Start() {
    BasePopup::Start();
    playVideo();
}

void VideoPopup::playVideo() {
    if (VideoPlayer* player = videoPlayer.get())
        player->Play();
    AudioManager::Stop();
    isEnd = false;
    if (GameObject* button = playButton.get())
        button->SetActive(false);
}

void VideoPopup::pauseVideo() {
    if (VideoPlayer* player = videoPlayer.get())
        player->Pause();
    AudioManager::Resume();
    if (GameObject* button = playButton.get())
        button->SetActive(true);
}

void VideoPopup::Update() {
    const VideoPlayer* player = videoPlayer.get();
    if (!player || !player->isPlaying() || player->frameCount() <= 0)
        return;
    // Set without notifying, so listeners on the slider don't take playback for a drag. Frame 150
    // of 300 puts it at 0.5.
    if (Slider* slider = videoSlider.get())
        slider->SetValueWithoutNotify(static_cast<float>(player->frame()) /
                                      static_cast<float>(player->frameCount()));
    // Frames count from 0, so a clip of 300 ends at frame 299. If loopPointReached has already
    // ended the popup, this call does nothing.
    if (player->frame() >= player->frameCount() - 1)
        end();
}

void VideoPopup::OnApplicationPause(bool paused) {
    if (ended_)
        return;
    if (paused)
        pauseVideo();
    else
        playVideo();
}

void VideoPopup::close() {
    end();
}

void VideoPopup::end() {
    if (ended_)
        return;
    // Set before DestroyPopup, so OnDestroy finds the work done and doesn't resume the audio a
    // second time.
    ended_ = true;
    isEnd = true;
    pauseVideo();
    DestroyPopup(this);
}

void VideoPopup::OnDestroy() {
    forgetSinglePopup(instanceObject, gameObject());
    // Closed some other way (the back key): the music still has to come back.
    if (!ended_) {
        ended_ = true;
        isEnd = true;
        pauseVideo();
    }
}

} // namespace tromo
