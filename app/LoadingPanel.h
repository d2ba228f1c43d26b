#pragma once

#include <functional>

#include "platform/content/ContentCatalogue.h"
#include "platform/engine/AssetReference.h"
#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/tween/Tween.h"

namespace tromo::platform {
class Slider;
class Text;
} // namespace tromo::platform

namespace tromo {

// The progress screen of the loading scenes: a bar that only moves forward, a description line and a
// looping loading animation.
class LoadingPanel : public platform::Component {
    TROMO_COMPONENT(LoadingPanel)
public:
    platform::Ref<platform::Slider> slider;
    platform::Ref<platform::Text> desc;
    platform::Ref<platform::GameObject> cover;
    platform::AssetReference LoadingVideoRef;
    float targetValue = 0;
    platform::Tween sliderTween;
    bool isDone = false;

    // Moves the bar towards `value` (at most 1) over `duration` seconds, unless it already heads further.
    void SetSliderValue(float value, float duration);
    void back();

    // Whether the AR tutorial is running, during which the back button stays put. The game-play choices
    // fill the slot when they wake (the shell sits below them).
    static std::function<bool()> isARTutorialAvailable;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    platform::AssetHandle<platform::PrefabAsset> loadingVideoLoad_;
};

} // namespace tromo
