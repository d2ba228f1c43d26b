#pragma once

#include <memory>

#include "platform/content/ContentCatalogue.h"
#include "platform/engine/AssetReference.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/VideoClip.h"

namespace tromo::platform {
class RawImage;
class Slider;
class VideoPlayer;
} // namespace tromo::platform

namespace tromo {

// Plays the intro video: on the first launch (no skipping) and when replayed from the settings.
class IntroManager : public platform::Component {
    TROMO_COMPONENT(IntroManager)
public:
    platform::Ref<platform::VideoPlayer> videoPlayer;
    platform::Ref<platform::Slider> videoSlider;
    platform::Ref<platform::GameObject> skipButton;
    platform::Ref<platform::RawImage> videoCanvas;
    std::shared_ptr<platform::RenderTexture> videoRT;
    platform::AssetReference introVideoAssetRef;
    bool isEnd = false;

    void end();

    // Raised when an intro ends; the music starts then.
    static platform::Event<> OnIntroEnded;

protected:
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    platform::Routine loadVideo();

    platform::AssetHandle<platform::VideoClip> clipLoad_;
    platform::Subscription endOfClip_;
};

} // namespace tromo
