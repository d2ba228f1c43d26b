#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo::platform {
class Camera;
class RawImage;
} // namespace tromo::platform

namespace tromo {

// Shows an event display's 3D stage inside the display: the stage's camera draws into a texture as large
// in pixels as the image that shows it, which the UI draws over the display's panel. The camera draws
// only while the display is shown.
class EventStageView : public platform::Component {
    TROMO_COMPONENT(EventStageView)
public:
    // The camera framed on the display's figures, under the display's 3D root.
    platform::Ref<platform::Camera> stageCamera;
    // The image inside the display that shows what the camera sees.
    platform::Ref<platform::RawImage> view;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    // Gives camera and image a texture of the image's size on the screen, when they have none of it.
    void fitTexture();
};

} // namespace tromo
