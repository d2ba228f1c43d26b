/*
 * Runs the recording panel: it slides the buttons in and out, starts the encoder, counts down the
 * time and passes the recording on to be saved and shared. A second press or the end of the
 * countdown leads to stopAndSave, which stops the encoder at once and connects the save to the
 * progress popup when that arrives. isTweening makes the buttons ignore clicks during a slide. The
 * callbacks can run after the panel or popup is gone, so they hold Refs and check them first.
 */
#include "capture/GifRecorder.h"

#include "app/BasePopup.h"
#include "app/MessagePopup.h"
#include "capture/GifProgressPopup.h"
#include "capture/Share.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Time.h"
#include "platform/gif/GifEncoder.h"
#include "platform/tween/TransformTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace tromo {

using namespace platform;

namespace {
constexpr float kSlideSeconds = 0.2f;
constexpr float kFadeSeconds = 0.1f;
constexpr float kStayOutSeconds = 3.0f;
constexpr const char* kSavingMessage = "SAVING ANIMATED GIF\nPLEASE WAIT";
constexpr const char* kShareQuestion = "DO YOU WANT TO SHARE?";
constexpr const char* kSaveFailedMessage = "The GIF could not be saved.";
} // namespace

void GifRecorder::bind(TypeBuilder<GifRecorder>& b) {
    b.TROMO_FIELD(recordButtonText)
        .TROMO_FIELD(recordTimeText)
        .TROMO_FIELD(maxGifRecordDuration)
        .TROMO_FIELD(recordingCircleImage)
        .TROMO_FIELD(recordButtonImage)
        .TROMO_FIELD(recordButtonSprites)
        .TROMO_FIELD(buttonGroup)
        .TROMO_FIELD(showBtnImage)
        .TROMO_FIELD(showPoint)
        .TROMO_FIELD(hidePoint)
        .TROMO_METHOD(onShowButtonClicked)
        .TROMO_METHOD(RecordButtonPressed)
        .TROMO_METHOD(ShareScreenshotClicked);
}

GifEncoder* GifRecorder::gifRecorder() const {
    // Looked up on each use, not stored, so callers must expect null when there is no encoder.
    return GifEncoder::instance.get();
}

bool GifRecorder::isRecording() const {
    const GifEncoder* encoder = gifRecorder();
    return encoder && encoder->isRecording();
}

std::string GifRecorder::timeText(float seconds) {
    // 2.5 seconds becomes 250 hundredths and reads 02:50. The small addition keeps a float product
    // such as 28.999998 from being cut to 28, and negative times become 0.
    const long hundredths = std::max(0L, static_cast<long>(std::floor(seconds * 100.0f + 1e-3f)));
    char text[16];
    // The first pair is whole seconds, not minutes, so 75 seconds reads 75:00. It wraps at 100 to
    // stay two digits wide: 123.45 reads 23:45.
    std::snprintf(text, sizeof text, "%02ld:%02ld", hundredths / 100 % 100, hundredths % 100);
    return text;
}

std::string GifRecorder::gifFileName() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    // Fills a local struct instead of the shared one that localtime returns. The name holds local
    // time down to the second and no extension.
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "TromoHVL_%Y-%m-%d-%H-%M-%S", &local);
    return text;
}

void GifRecorder::Start() {
    // Puts the panel in its hidden state without animation. Flag, position, alpha and icon have to
    // agree, as the first click toggles from here.
    isShowButtons_ = false;
    if (CanvasGroup* group = buttonGroup.get()) {
        if (auto* rect = dynamic_cast<RectTransform*>(&group->gameObject().transform()); rect && hidePoint)
            rect->anchoredPosition = hidePoint->anchoredPosition;
        group->alpha = 0;
    }
    if (Transform* icon = showBtnImage.get())
        icon->localRotation = Quaternion::identity();
}

void GifRecorder::setShowButtons(bool value) {
    // Also drops the old sequence's pending callbacks, which could otherwise clear isTweening in
    // mid-slide or fold a panel that has just been reopened.
    tween.Kill();
    isShowButtons_ = value;
    isTweening = true;
    const Ease ease = value ? Ease::OutSine : Ease::InSine;
    tween = Sequence::Create();
    CanvasGroup* group = buttonGroup.get();
    if (group) {
        auto* rect = dynamic_cast<RectTransform*>(&group->gameObject().transform());
        const Ref<RectTransform> point = value ? showPoint : hidePoint;
        if (rect && point) {
            Ref<RectTransform> moved(rect);
            // Slide, icon turn and fade are inserted at time 0 and so run together; the fade is
            // done at 0.1 s, halfway through the slide.
            tween.Insert(0, Tween::To([moved] { return moved ? moved->anchoredPosition : Vector2{}; },
                                      [moved](Vector2 v) {
                                          if (moved)
                                              moved->anchoredPosition = v;
                                      },
                                      point->anchoredPosition, kSlideSeconds)
                                .SetEase(ease));
        }
    }
    if (Transform* icon = showBtnImage.get())
        tween.Insert(0,
                     DOLocalRotate(*icon, Vector3{0, 0, value ? -45.0f : 0.0f}, kSlideSeconds).SetEase(ease));
    if (group) {
        Ref<CanvasGroup> faded(group);
        tween.Insert(0, Tween::To([faded] { return faded ? faded->alpha : 0.0f; },
                                  [faded](float a) {
                                      if (faded)
                                          faded->alpha = a;
                                  },
                                  value ? 1.0f : 0.0f, kFadeSeconds)
                            .SetEase(ease));
    }
    Ref<GifRecorder> self(this);
    // The times are explicit, so the panel keeps its rhythm whichever of its parts the scene gives it.
    tween.InsertCallback(kSlideSeconds, [self] {
        // Clicks count again after 0.2 s, although an opening sequence goes on waiting for its
        // automatic close. That is why a flag is kept instead of asking whether the tween is
        // running.
        if (self)
            self->isTweening = false;
    });
    if (value) {
        // Folds the panel 0.2 + 3 = 3.2 s after it began to open. During a recording it stays out,
        // so the stop button remains within reach; this check is made once and not repeated when
        // the recording ends.
        tween.InsertCallback(kSlideSeconds + kStayOutSeconds, [self] {
            if (self && self->isShowButtons_ && !self->isRecording())
                self->setShowButtons(false);
        });
    }
    tween.SetLink(Ref<Object>(this));
}

void GifRecorder::onShowButtonClicked() {
    if (isTweening)
        return;
    setShowButtons(!isShowButtons_);
}

void GifRecorder::RecordButtonPressed() {
    if (isTweening)
        return;
    if (isRecording())
        stopAndSave();
    else
        startRecording();
}

void GifRecorder::ShareScreenshotClicked() {
    if (isTweening)
        return;
    // On the asset manager's object, so that the canvases come back even if this panel goes.
    if (Component* host = BasePopup::creationHost.get())
        host->StartRoutine(Utils::Share::TakeScreenshotAndShare({}));
}

void GifRecorder::startRecording() {
    setCaption("Recording");
    setButtonSprite(1);
    // Holds the time left, not the time gone: Update takes each frame's time off it.
    recordingDuration = maxGifRecordDuration;
    setCircleFill(0);
    if (Text* time = recordTimeText.get()) {
        time->gameObject().SetActive(true);
        time->setText(timeText(maxGifRecordDuration));
    }
    if (GifEncoder* encoder = gifRecorder())
        encoder->startRecording(_OnRecordProgress, _OnRecordDurationMax, AutoClear::Yes);
}

void GifRecorder::Update() {
    // Outside a recording the circle is held empty and the countdown stands still, also when the
    // encoder has stopped by some other way than this panel.
    if (!isRecording()) {
        setCircleFill(0);
        return;
    }
    recordingDuration -= Time::deltaTime();
    // With a maximum of 10 s and 2.5 s left, the circle is 1 - 0.25 = 0.75 full and the text reads
    // 07:50. The maximum must not be 0.
    setCircleFill(1.0f - recordingDuration / maxGifRecordDuration);
    if (Text* time = recordTimeText.get())
        time->setText(timeText(maxGifRecordDuration - recordingDuration));
    // A frame rarely ends exactly on 0: with 0.01 s left, a frame of 0.016 s goes below it, hence
    // the comparison with <=.
    if (recordingDuration <= 0)
        stopAndSave();
}

void GifRecorder::stopAndSave() {
    if (Text* time = recordTimeText.get())
        time->gameObject().SetActive(false);
    setCircleFill(0);
    setCaption("Saving...");
    setButtonSprite(2);
    // Recording ends now, not when the popup arrives, so the clip is as long as the user saw.
    if (GifEncoder* encoder = gifRecorder())
        encoder->stopRecording();
    Ref<GifRecorder> self(this);
    GifProgressPopup::Create(kSavingMessage, [self](GifProgressPopup& popup) {
        if (!self)
            return;
        // Set before the encoder is looked up, so the record button returns to its resting look
        // however the popup ends: cancelled, shared, failed or without an encoder.
        popup.onClosed = [self] {
            if (!self)
                return;
            self->setCaption("Record");
            self->setButtonSprite(0);
        };
        GifEncoder* encoder = self->gifRecorder();
        if (!encoder)
            return;
        Ref<GifProgressPopup> shown(&popup);
        // The id names this save, so that the failure handler below can tell it from others.
        const int id = encoder->stopAndSave(
            [shown] {
                // The save has begun: a progress of 0 moves the bar to the end of its opening
                // quarter, cutting the five-second creep short.
                if (shown)
                    shown->setProgress(0, 0.5f);
            },
            [shown](int, float part) {
                if (shown)
                    shown->setProgress(part, 0.5f);
            },
            [self, shown](int, std::string path) {
                if (!self || !shown)
                    return;
                // Assigned before onProgressDone enables the button, so a press finds its handler.
                // The path is copied in, because the handler runs long after this callback has
                // returned.
                shown->sharePressed = [self, shown, path] {
                    if (!self)
                        return;
                    // When sharing is done the popup closes, and its onClosed resets the record
                    // button.
                    self->StartRoutine(Utils::Share::shareFile(path, [shown] {
                        if (shown)
                            shown->close();
                    }));
                };
                shown->onProgressDone(kShareQuestion);
            },
            gifFileName());
        // Without this the progress popup would wait for a file that never comes, with only Cancel out.
        self->saveFailure_ = encoder->saveFailed.subscribe([id, shown](int failed, const Error&) {
            // saveFailed can report other saves too, so a different id is ignored. A popup that
            // has already gone needs no message.
            if (failed != id || !shown)
                return;
            shown->close();
            MessagePopup::Create("", kSaveFailedMessage, {});
        });
    });
    // The panel slides away without waiting for the popup, and the slide also blocks another press
    // of record for 0.2 s.
    setShowButtons(false);
}

void GifRecorder::OnDestroy() {
    tween.Kill();
    // The encoder is not owned by this panel and would go on recording without it. The recording
    // is stopped here but not saved.
    if (GifEncoder* encoder = gifRecorder(); encoder && encoder->isRecording())
        encoder->stopRecording();
}

void GifRecorder::setButtonSprite(std::size_t index) {
    // Sprite 0 is the resting look, 1 recording and 2 saving. With a shorter list the image keeps
    // the sprite it has.
    if (Image* image = recordButtonImage.get(); image && index < recordButtonSprites.size())
        image->sprite = recordButtonSprites[index];
}

void GifRecorder::setCaption(const char* caption) {
    if (Text* text = recordButtonText.get())
        text->setText(caption);
}

void GifRecorder::setCircleFill(float amount) {
    if (Image* circle = recordingCircleImage.get())
        circle->setFillAmount(amount);
}

} // namespace tromo
