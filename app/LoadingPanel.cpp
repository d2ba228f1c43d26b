/*
 * Animates a loading bar and reports when it is full. SetSliderValue records the target and starts
 * a tween; Update watches the value the bar has actually reached, so isDone follows the animation
 * and not the request. Start also loads an optional animation prefab and places it under cover.
 */
#include "app/LoadingPanel.h"

#include <algorithm>

#include "app/SceneMgr.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Services.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;

std::function<bool()> LoadingPanel::isARTutorialAvailable;

void LoadingPanel::bind(TypeBuilder<LoadingPanel>& b) {
    b.TROMO_FIELD(slider).TROMO_FIELD(desc).TROMO_FIELD(cover).TROMO_FIELD(LoadingVideoRef).TROMO_METHOD(back);
}

void LoadingPanel::Start() {
    targetValue = 0;
    if (Slider* s = slider.get()) s->setValue(0);
    ContentCatalogue* content = services().content;
    if (!LoadingVideoRef.isSet() || !content) return;
    loadingVideoLoad_ = content->load<PrefabAsset>(LoadingVideoRef.key);
    loadingVideoLoad_.operation().then([self = Ref<LoadingPanel>(this)](const auto& op) {
        // The load may finish after the panel is gone, hence the reference instead of a bare this.
        if (!self || !op.succeeded()) return;
        if (GameObject* place = self->cover.get()) Instantiate(op.value()->prefab, place);
    });
}

void LoadingPanel::SetSliderValue(float value, float duration) {
    value = std::min(value, 1.0f);
    // With targetValue at 0.6, a call with 0.4 or 0.6 is ignored, while 1.3 is cut to 1 and
    // accepted.
    if (value <= targetValue) return;
    targetValue = value;
    // Finishing the running tween puts the bar on its old target first: at 0.3 on the way to 0.5,
    // a call with 0.8 jumps to 0.5 and animates from there.
    if (sliderTween.isActive()) sliderTween.Complete();
    Slider* bar = slider.get();
    if (!bar) return;
    Ref<Slider> ref(bar);
    sliderTween = Tween::To([ref] { return ref ? ref->value() : 0.0f; },
                            [ref](float v) {
                                if (ref) ref->setValue(v);
                            },
                            value, duration)
                      .SetEase(Ease::Linear)
                      .SetLink(Ref<Object>(bar));
}

void LoadingPanel::Update() {
    if (Slider* bar = slider.get(); bar && bar->value() >= 1.0f) isDone = true;
}

void LoadingPanel::back() {
    // An unfilled slot counts as no tutorial running, so back goes home.
    if (isARTutorialAvailable && isARTutorialAvailable()) return;
    if (SceneMgr* mgr = SceneMgr::instance.get()) mgr->home();
}

void LoadingPanel::OnDestroy() {
    sliderTween.Kill();
    loadingVideoLoad_.release();
}

} // namespace tromo
