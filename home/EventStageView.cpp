#include "home/EventStageView.h"

#include "platform/engine/Fields.h"
#include "platform/engine/RectTransform.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/UiLayout.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace tromo {

using namespace platform;

void EventStageView::bind(TypeBuilder<EventStageView>& b) {
    b.TROMO_FIELD(stageCamera).TROMO_FIELD(view);
}

void EventStageView::OnEnable() {
    fitTexture();
    if (Camera* camera = stageCamera.get())
        camera->setEnabled(true);
}

void EventStageView::OnDisable() {
    // The stage lives outside the UI and stays active when the display is hidden.
    if (Camera* camera = stageCamera.get())
        camera->setEnabled(false);
}

void EventStageView::LateUpdate() {
    fitTexture();
}

void EventStageView::fitTexture() {
    Camera* camera = stageCamera.get();
    RawImage* image = view.get();
    const RectTransform* rect = image ? image->gameObject().rectTransform() : nullptr;
    if (!camera || !rect)
        return;
    // Made again when the image's size on the screen changes (a turned or resized screen), so that the
    // figures are drawn at the screen's own resolution.
    const Rect shown = screenRect(*rect);
    // At least a pixel: a stage camera without a texture would be taken for the screen's main camera.
    const int width = std::max(1, static_cast<int>(std::lround(shown.width)));
    const int height = std::max(1, static_cast<int>(std::lround(shown.height)));
    const auto& current = camera->targetTexture;
    if (current && current->width() == width && current->height() == height && image->texture == current)
        return;
    auto texture = std::make_shared<RenderTexture>(width, height, 24);
    camera->targetTexture = texture;
    image->texture = texture;
}

} // namespace tromo
