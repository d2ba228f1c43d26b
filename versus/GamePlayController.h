#pragma once

#include "platform/content/ContentCatalogue.h"
#include "platform/engine/AssetReference.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/VideoClip.h"

#include <memory>

namespace tromo::platform {
class RawImage;
class Slider;
class VideoPlayer;
} // namespace tromo::platform

namespace tromo {

// The scene that plays the rules video of the chosen rule set full screen and closes itself at its end.
class GamePlayController : public platform::Component {
    TROMO_COMPONENT(GamePlayController)
public:
    platform::Ref<platform::VideoPlayer> videoPlayer;
    platform::Ref<platform::GameObject> playButton;
    platform::Ref<platform::Slider> videoSlider;
    platform::Ref<platform::RawImage> videoCanvas;
    std::shared_ptr<platform::RenderTexture> videoRT;
    platform::AssetReference easyVideoLabelRef;
    platform::AssetReference advancedVideoLabelRef;
    // The end has been handled: the scene is popped once, whichever of the last frame and the end of the
    // clip comes first.
    bool isEnd = false;
    // The clip, held for the scene's life.
    platform::AssetHandle<std::vector<std::shared_ptr<const platform::VideoClip>>> loadVideoHandle;

    void playVideo();
    void pauseVideo();
    void end();

protected:
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    platform::Routine loadVideo();
    void setPaused(bool paused);

    platform::Subscription endOfClip_;
};

} // namespace tromo
