/*
 * Scales a tooltip's transform up on Show and down on Close, with one tween handle shared by both
 * so that a new movement replaces the running one. Update looks for touches only after the growth
 * has completed and set showDone.
 */
#include "roster_ui/tooltips.h"

#include "platform/engine/Fields.h"
#include "platform/engine/Input.h"
#include "platform/engine/Transform.h"
#include "platform/tween/TransformTweens.h"

namespace tromo {

using namespace platform;

void tooltips::bind(TypeBuilder<tooltips>& b) {
    b.TROMO_FIELD(tooltipsTrans).TROMO_METHOD(Show).TROMO_METHOD(Close);
}

void tooltips::Show() {
    Transform* tip = tooltipsTrans.get();
    if (!tip)
        return;
    scale_.Kill();
    isShown = true;
    // Stays false for the 0.2 seconds of growth, so a touch in that time does not close the tip.
    showDone = false;
    scale_ = DOScale(*tip, 1.0f, kScaleSeconds).OnComplete([this] { showDone = true; });
}

void tooltips::Close() {
    Transform* tip = tooltipsTrans.get();
    if (!tip)
        return;
    scale_.Kill();
    isShown = false;
    showDone = false;
    scale_ = DOScale(*tip, 0.0f, kScaleSeconds);
}

void tooltips::Update() {
    if (!showDone)
        return;
    // A mouse press is finger 0, so it closes the tip too.
    for (int i = 0; i < Input::touchCount(); ++i) {
        if (Input::GetTouch(i).phase == TouchPhase::Began) {
            Close();
            return;
        }
    }
}

void tooltips::OnDestroy() {
    // The completion callback captures this, so the tween must not outlive the component.
    scale_.Kill();
}

} // namespace tromo
