#include "app/IntroManager.h"

#include "app/SceneMgr.h"
#include "data/PlayerPrefConstants.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Services.h"
#include "platform/render/VideoPlayer.h"
#include "platform/store/Preferences.h"
#include "platform/ui/AspectRatioFitter.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Slider.h"

namespace tromo {

using namespace platform;

Event<> IntroManager::OnIntroEnded;

void IntroManager::bind(TypeBuilder<IntroManager>& b) {
    b.TROMO_FIELD(videoPlayer).TROMO_FIELD(videoSlider).TROMO_FIELD(skipButton).TROMO_FIELD(videoCanvas).TROMO_FIELD(introVideoAssetRef).TROMO_METHOD(end);
}

namespace {
void markIntroSeen() {
    if (Preferences* prefs = services().preferences) prefs->setInt(PlayerPrefConstants::IS_FRESH_INSTALL, 1);
}
} // namespace

void IntroManager::Start() {
    Screen::setNeverSleep(true);
    Preferences* prefs = services().preferences;
    const bool seenBefore = prefs && prefs->getInt(PlayerPrefConstants::IS_FRESH_INSTALL, 0) != 0;
    if (GameObject* skip = skipButton.get()) skip->SetActive(seenBefore);
    StartRoutine(loadVideo());
    // Set at once, so that an app closed during the intro goes straight home next time.
    markIntroSeen();
}

Routine IntroManager::loadVideo() {
    ContentCatalogue* content = services().content;
    if (!content || !introVideoAssetRef.isSet()) {
        Log::error("intro: no video to play");
        // As when the clip cannot be loaded: with no skip button on a first launch, only ending leaves.
        end();
        co_return;
    }
    clipLoad_ = content->load<VideoClip>(introVideoAssetRef.key);
    const auto load = clipLoad_.operation();
    co_await load;
    VideoPlayer* player = videoPlayer.get();
    if (!load.succeeded() || !player) {
        Log::error("intro: cannot load the video: " + load.error().describe());
        // The clip comes in a downloaded bundle: offline on a first launch, or with its download declined,
        // there is nothing to show and no skip button, so the intro ends rather than stay up for good.
        end();
        co_return;
    }
    const VideoClip& clip = *load.value();
    player->clip = load.value();
    videoRT = std::make_shared<RenderTexture>(clip.width, clip.height, 24, RenderTextureFormat::ARGB32);
    player->targetTexture = videoRT;
    if (RawImage* surface = videoCanvas.get()) {
        surface->texture = videoRT;
        if (auto* fitter = surface->GetComponent<AspectRatioFitter>())
            fitter->aspectRatio = static_cast<float>(clip.width) / static_cast<float>(clip.height);
    }
    player->Play();
    endOfClip_ = player->loopPointReached.subscribe([this](VideoPlayer&) {
        Log::info("intro videoLoopPointReached");
        end();
    });
}

void IntroManager::Update() {
    VideoPlayer* player = videoPlayer.get();
    Slider* bar = videoSlider.get();
    if (!player || !bar || !player->isPlaying() || player->frameCount() <= 0) return;
    bar->setValue(static_cast<float>(player->frame()) / static_cast<float>(player->frameCount()));
}

void IntroManager::OnApplicationPause(bool paused) {
    if (VideoPlayer* player = videoPlayer.get()) {
        if (paused) {
            player->Pause();
        } else {
            player->Play();
            isEnd = false;
        }
    }
    if (RawImage* surface = videoCanvas.get()) surface->color = Color::white();
}

void IntroManager::end() {
    if (isEnd) return;
    isEnd = true;
    if (VideoPlayer* player = videoPlayer.get()) player->Pause();
    OnIntroEnded.invoke();
    if (SceneMgr* scenes = SceneMgr::instance.get()) scenes->Pop();
    markIntroSeen();
}

void IntroManager::OnDestroy() { clipLoad_.release(); }

} // namespace tromo
