#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/tween/Sequence.h"

#include <functional>
#include <string>
#include <vector>

namespace tromo::platform {
class CanvasGroup;
class GifEncoder;
class Image;
class RectTransform;
class Text;
class Transform;
} // namespace tromo::platform

namespace tromo {

// The capture panel of the AR screens: a show button slides out a record button (an animated GIF of the
// camera view) and a screenshot button; both end in the share sheet.
class GifRecorder : public platform::Component {
    TROMO_COMPONENT(GifRecorder)
public:
    platform::Ref<platform::Text> recordButtonText;
    platform::Ref<platform::Text> recordTimeText;
    float maxGifRecordDuration = 15.0f;
    platform::Ref<platform::Image> recordingCircleImage;
    float recordingDuration = 0;
    std::function<void(float)> _OnRecordProgress;
    std::function<void()> _OnRecordDurationMax;
    platform::Ref<platform::Image> recordButtonImage;
    // Index 0 idle, 1 recording, 2 saving.
    std::vector<std::string> recordButtonSprites;
    platform::Ref<platform::CanvasGroup> buttonGroup;
    platform::Ref<platform::Transform> showBtnImage;
    // Where the group sits when out and when in, as anchored positions beside it.
    platform::Ref<platform::RectTransform> showPoint;
    platform::Ref<platform::RectTransform> hidePoint;
    bool isTweening = false;
    platform::Sequence tween;

    bool isShowButtons() const { return isShowButtons_; }
    void setShowButtons(bool value);
    platform::GifEncoder* gifRecorder() const;
    bool isRecording() const;

    void onShowButtonClicked();
    void RecordButtonPressed();
    void ShareScreenshotClicked();

    // "ss:ff": whole seconds and hundredths, two digits each; 3.5 reads 03:50.
    static std::string timeText(float seconds);
    // The file name a save gets: "TromoHVL_" and the local time, as TromoHVL_2021-12-24-18-05-09.
    static std::string gifFileName();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void startRecording();
    void stopAndSave();
    void setButtonSprite(std::size_t index);
    void setCaption(const char* caption);
    void setCircleFill(float amount);

    bool isShowButtons_ = false;
    // Ends the waiting of a save that failed.
    platform::Subscription saveFailure_;
};

} // namespace tromo
