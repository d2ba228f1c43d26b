/*
 * Plays a video on a tile and swaps a play and a stop button to match. Both init methods lead to
 * start, which runs one makeVideo routine at a time; it waits for the clip and the video template,
 * then builds a hidden video object under the given root. The play button shows and starts that
 * video; the stop button, setHide and the end of the clip all go through endVideo.
 */
#include "ar/ARVideoButtons.h"

#include "ar/ARBadgeButton.h"
#include "platform/content/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Services.h"
#include "platform/engine/Transform.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/VideoPlayer.h"

namespace tromo {

using namespace platform;

void ARVideoButtons::bind(TypeBuilder<ARVideoButtons>& b) {
    b.TROMO_FIELD(playVideoButton)
        .TROMO_FIELD(stopVideoButton)
        .TROMO_FIELD(videoPrefab)
        .TROMO_METHOD(OnPlayVideoBtnClick)
        .TROMO_METHOD(OnStopVideoBtnClick);
}

void ARVideoButtons::Awake() {
    if (ARBadgeButton* play = playVideoButton.get())
        play->onClickCallback = [this] { OnPlayVideoBtnClick(); };
    if (ARBadgeButton* stop = stopVideoButton.get())
        stop->onClickCallback = [this] { OnStopVideoBtnClick(); };
    showPlaying(false);
}

void ARVideoButtons::init(std::shared_ptr<const VideoClip> videoClip, Transform& root, bool /*isMuted*/) {
    // A clip already in memory is wrapped as a finished operation, so both kinds of source share
    // the same path.
    start(Operation<std::shared_ptr<const VideoClip>>::succeeded(std::move(videoClip)), root);
}

void ARVideoButtons::initWithVideoRef(const AssetReference& videoRef, Transform& root, bool /*isMuted*/) {
    ContentCatalogue* content = services().content;
    if (!content || !videoRef.isSet()) {
        Log::error("the video buttons have no video to load");
        return;
    }
    // The earlier clip is let go only after the new load holds its own, so that asking again costs no load.
    AssetHandle<VideoClip> previous = std::exchange(clipLoad_, content->load<VideoClip>(videoRef.key));
    previous.release();
    start(clipLoad_.operation(), root);
}

void ARVideoButtons::start(Operation<std::shared_ptr<const VideoClip>> clip, Transform& root) {
    // An unfinished routine is stopped first, so an earlier request cannot complete later and
    // replace the newer video.
    if (making_)
        StopRoutine(*std::exchange(making_, std::nullopt));
    making_ = StartRoutine(makeVideo(std::move(clip), Ref<Transform>(&root)));
}

Routine ARVideoButtons::makeVideo(Operation<std::shared_ptr<const VideoClip>> clipLoad, Ref<Transform> root) {
    Ref<ARVideoButtons> self(this);
    ContentCatalogue* content = services().content;
    // The template is loaded on first use and its handle is kept, so later videos reuse it.
    if (!template_.isValid() && content)
        template_ = content->load<PrefabAsset>(videoPrefab.key);
    // Both loads are under way before the first wait, so the total wait is that of the slower one,
    // not the sum.
    const auto load = template_.operation();
    co_await clipLoad;
    co_await load;
    // The component may be gone after the waits, so this test must come before any member is
    // touched.
    if (!self)
        co_return;
    // No waits follow, so the routine gives up its entry here, ahead of the early returns; a later
    // start then has nothing to stop.
    making_.reset();
    // A load that succeeded but holds no clip is refused as well, since the clip's size is needed
    // below.
    if (!clipLoad.succeeded() || !clipLoad.value()) {
        Log::error("the video buttons have no clip to show" +
                   (clipLoad.failed() ? ": " + clipLoad.error().describe() : std::string()));
        co_return;
    }
    if (!load.succeeded()) {
        Log::error("the video template " + videoPrefab.key + " cannot be loaded: " + load.error().describe());
        co_return;
    }
    const std::shared_ptr<const VideoClip> clip = clipLoad.value();
    Transform* place = root.get();
    if (!place)
        co_return; // the tile went while the template loaded
    // The old video is removed only now, so a failed load leaves the previous one usable.
    if (GameObject* old = video_.get())
        Engine::current().Destroy(old);
    GameObject* video = Instantiate(load.value()->prefab, &place->gameObject());
    VideoPlayer* player = video ? video->GetComponentInChildren<VideoPlayer>(true) : nullptr;
    if (!player) {
        Log::error("the video template " + videoPrefab.key + " has no video player");
        if (video)
            Engine::current().Destroy(video);
        co_return;
    }
    video_ = video;
    videoController = player;
    ownPlayButton_ = video->Find("PlayButton");
    // Assigning the new subscription replaces the one to the previous player.
    ended_ = player->loopPointReached.subscribe([this](VideoPlayer&) { endVideo(); });
    player->clip = clip;
    player->targetTexture = std::make_shared<RenderTexture>(clip->width, clip->height, 24);
    if (Renderer* surface = video->GetComponentInChildren<Renderer>(true)) {
        // The surface keeps a fixed width and takes its depth from the clip's shape: 1920 by 1080
        // gives a ratio of 0.5625, so z is 0.5625 times kSurfaceWidth.
        const float ratio = static_cast<float>(clip->height) / static_cast<float>(clip->width);
        surface->transform().localScale = {kSurfaceWidth, 1, kSurfaceWidth * ratio};
        if (MaterialPtr material = surface->material())
            material->mainTexture = player->targetTexture;
    }
    video->SetActive(false);
    showPlaying(false);
}

void ARVideoButtons::OnPlayVideoBtnClick() {
    GameObject* video = video_.get();
    VideoPlayer* player = videoController.get();
    if (!video || !player)
        return; // the video is still on its way
    if (GameObject* sign = ownPlayButton_.get())
        sign->SetActive(false);
    // The object was left inactive by makeVideo or endVideo, so it is activated before its player
    // is started.
    video->SetActive(true);
    player->Play();
    // The buttons follow what the player reports, so if it is not playing yet, the play button
    // stays visible.
    showPlaying(player->isPlaying());
}

void ARVideoButtons::OnStopVideoBtnClick() {
    endVideo();
}

void ARVideoButtons::setHide(bool /*isHide*/) {
    // Hiding the buttons, or showing them again, ends a running video either way: it starts over from the
    // play button.
    endVideo();
}

// Calling this with no video, or with one already stopped, is harmless: missing objects are
// skipped and the play button is shown.
void ARVideoButtons::endVideo() {
    if (VideoPlayer* player = videoController.get())
        player->Stop();
    // A finished video leaves the tile rather than freezing on its last picture.
    if (GameObject* video = video_.get())
        video->SetActive(false);
    showPlaying(false);
}

// One flag drives both buttons, so the play and stop buttons are never both switched on.
void ARVideoButtons::showPlaying(bool playing) {
    if (ARBadgeButton* play = playVideoButton.get())
        play->gameObject().SetActive(!playing);
    if (ARBadgeButton* stop = stopVideoButton.get())
        stop->gameObject().SetActive(playing);
}

void ARVideoButtons::OnDestroy() {
    // The video hangs under the root passed to init, not necessarily under this component, so it
    // has to be destroyed explicitly.
    if (GameObject* video = video_.get())
        Engine::current().Destroy(video);
    template_.release();
    clipLoad_.release();
}

} // namespace tromo
