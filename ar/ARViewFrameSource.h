#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/gif/Picture.h"

#include <memory>
#include <optional>

namespace tromo::platform {
class Camera;
class Texture;
} // namespace tromo::platform

namespace tromo {

// A texture's pixels (grey, RGB or RGBA) as an RGBA picture; none for a texture that holds no pixels.
std::optional<platform::Picture> pictureOf(const platform::Texture& texture);

// Gives the GIF encoder what the AR view shows while the view lives: the camera picture with the figures
// drawn over it, without the UI canvases. Where the front end draws, that is its world layer, read back only
// while a recording asks for frames; where nothing is drawn, the AR camera's background picture alone. The
// encoder holds the source weakly, so it stops being the encoder's source when this component goes.
class ARViewFrameSource : public platform::Component {
    TROMO_COMPONENT(ARViewFrameSource)
public:
    // The AR camera; the one on this object when not set.
    platform::Ref<platform::Camera> arCamera;

    ~ARViewFrameSource() override;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    class Reader;
    std::shared_ptr<Reader> reader_;
};

} // namespace tromo
