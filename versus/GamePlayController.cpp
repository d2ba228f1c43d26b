/*
 * Plays the rules video for the chosen mode and pops a scene when it is over. Start launches
 * loadVideo, which loads the clip, subscribes to its end, gives the player a render texture shared
 * with the canvas and starts playback. Update moves the slider and also watches for the last
 * frame. The end event, the last frame and a failed load all go through end, where isEnd prevents
 * a second pop; setPaused clears that flag when playback starts.
 */
#include "versus/GamePlayController.h"

#include "app/SceneMgr.h"
#include "app/Utils.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/render/VideoPlayer.h"
#include "platform/ui/AspectRatioFitter.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Slider.h"
#include "versus/GamePlayManager.h"

namespace tromo {

using namespace platform;

void GamePlayController::bind(TypeBuilder<GamePlayController>& b) {
    b.TROMO_FIELD(videoPlayer).TROMO_FIELD(playButton).TROMO_FIELD(videoSlider).TROMO_FIELD(videoCanvas);
    b.TROMO_FIELD(easyVideoLabelRef).TROMO_FIELD(advancedVideoLabelRef);
    b.TROMO_METHOD(playVideo).TROMO_METHOD(pauseVideo).TROMO_METHOD(end);
}

void GamePlayController::Start() {
    // The video covers everything, the rule-set chooser it was opened from included, which waits below it.
    if (RawImage* surface = videoCanvas.get())
        if (auto* canvas = surface->GetComponentInParent<Canvas>())
            Utils::bringCanvasToFront(canvas->gameObject());
    StartRoutine(loadVideo());
}

Routine GamePlayController::loadVideo() {
    const GamePlayManager* gamePlay = GamePlayManager::instance.get();
    // Without a manager the mode counts as advanced.
    const bool easyMode = gamePlay && gamePlay->mode == GAME_PLAY_MODE::EASY;
    const AssetReference& label = easyMode ? easyVideoLabelRef : advancedVideoLabelRef;
    ContentCatalogue* content = services().content;
    if (!content || !label.isSet()) {
        Log::error("gameplay: no rules video to play");
        end();
        co_return;
    }
    // The handle is kept in a member so that the load is held while the clip plays; OnDestroy
    // releases it.
    loadVideoHandle = content->loadByLabel<VideoClip>(label.key);
    const auto load = loadVideoHandle.operation();
    co_await load;
    VideoPlayer* player = videoPlayer.get();
    // The success check comes first so that value() is read only after a load that worked.
    if (!load.succeeded() || load.value()->empty() || !player) {
        Log::error("gameplay: cannot load the rules video" +
                   (load.succeeded() ? std::string() : ": " + load.error().describe()));
        // Nothing to watch: the scene would otherwise cover the screen below for good.
        end();
        co_return;
    }
    const std::shared_ptr<const VideoClip> clip = load.value()->front();
    player->clip = clip;
    endOfClip_ = player->loopPointReached.subscribe([this](VideoPlayer&) {
        Log::info("gameplay videoLoopPointReached");
        end();
    });
    co_await nextFrame();
    // The player is fetched again because it may have been destroyed during the wait.
    player = videoPlayer.get();
    if (!player)
        co_return;
    videoRT = std::make_shared<RenderTexture>(clip->width, clip->height, 24, RenderTextureFormat::ARGB32);
    player->targetTexture = videoRT;
    if (RawImage* surface = videoCanvas.get()) {
        surface->texture = videoRT;
        // The casts avoid integer division: a clip of 1920 by 1080 gives about 1.78 instead of 1.
        if (auto* fitter = surface->GetComponent<AspectRatioFitter>())
            fitter->aspectRatio = static_cast<float>(clip->width) / static_cast<float>(clip->height);
    }
    setPaused(false);
}

void GamePlayController::Update() {
    VideoPlayer* player = videoPlayer.get();
    // The frame count is checked because the slider value divides by it. A paused player leaves
    // the slider where it is.
    if (!player || !player->isPlaying() || player->frameCount() <= 0)
        return;
    if (Slider* bar = videoSlider.get())
        bar->setValue(static_cast<float>(player->frame()) / static_cast<float>(player->frameCount()));
    // Frames count from 0, so a clip of 300 frames is over at frame 299.
    if (player->frame() >= player->frameCount() - 1)
        end();
}

void GamePlayController::setPaused(bool paused) {
    if (VideoPlayer* player = videoPlayer.get()) {
        if (paused) {
            player->Pause();
        } else {
            player->Play();
            isEnd = false;
        }
    }
    if (GameObject* button = playButton.get())
        button->SetActive(paused);
    if (RawImage* surface = videoCanvas.get())
        surface->color = Color::white();
}

void GamePlayController::playVideo() {
    setPaused(false);
}

void GamePlayController::pauseVideo() {
    setPaused(true);
}

void GamePlayController::OnApplicationPause(bool paused) {
    // Before the clip has arrived there is nothing to pause or resume; the load starts it.
    if (!videoRT)
        return;
    setPaused(paused);
}

void GamePlayController::end() {
    // The clip's end event and Update can both report the same ending, and a second Pop would ask
    // for one more scene to be removed.
    if (isEnd)
        return;
    isEnd = true;
    if (VideoPlayer* player = videoPlayer.get())
        player->Pause();
    if (SceneMgr* scenes = SceneMgr::instance.get())
        scenes->Pop();
}

void GamePlayController::OnDestroy() {
    loadVideoHandle.release();
}

} // namespace tromo
