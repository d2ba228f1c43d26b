#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/render/RenderTexture.h"

namespace tromo::platform {
class RawImage;
class VideoPlayer;
} // namespace tromo::platform

namespace tromo {

// The looping animation of the loading screens: a video drawn into its own picture.
class LoadingVideo : public platform::Component {
    TROMO_COMPONENT(LoadingVideo)
public:
    platform::Ref<platform::VideoPlayer> videoPlayer;
    platform::Ref<platform::RawImage> videoRender;
    std::shared_ptr<platform::RenderTexture> videoRT;

protected:
    void Start() override;

private:
    platform::Routine startWhenClipArrives();
};

} // namespace tromo
