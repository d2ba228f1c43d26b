/*
 * Runs the sleigh's flight as one tween sequence that moves it, plays its sounds and lowers the
 * music meanwhile. `fly` builds the sequence, whose callbacks call the start, sound and end
 * methods in turn. The music is lowered at the start and brought back to the stored setting at the
 * end or on destruction.
 */
#include "home/Sleigh.h"

#include "audio/AudioManager.h"
#include "data/PlayerPrefConstants.h"
#include "platform/engine/Fields.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Services.h"
#include "platform/render/AudioSource.h"
#include "platform/store/Preferences.h"
#include "platform/tween/Sequence.h"

namespace tromo {

using namespace platform;

namespace {
constexpr float kDuckedMusic = 0.4f;
constexpr float kMusicTweenSeconds = 1.0f;
} // namespace

void Sleigh::bind(TypeBuilder<Sleigh>& b) {
    b.TROMO_FIELD(bellsSFX)
        .TROMO_FIELD(santaHoHoSFX)
        .TROMO_FIELD(fromX)
        .TROMO_FIELD(toX)
        .TROMO_FIELD(flightSeconds)
        .TROMO_METHOD(onStartAnim)
        .TROMO_METHOD(onEndAnim)
        .TROMO_METHOD(startBellSFX)
        .TROMO_METHOD(startHoHoHoSFX);
}

void Sleigh::fly() {
    // Only one flight may move the sleigh, so a running one is stopped before the position is
    // reset.
    flight_.Kill();
    RectTransform* rect = gameObject().rectTransform();
    if (!rect)
        return;
    rect->anchoredPosition.x = fromX;
    // The callbacks hold a reference and test it before use, as the sequence may call them when
    // the sleigh is gone.
    Ref<Sleigh> self = this;
    const auto moveX =
        Tween::To([self] { return self ? self->gameObject().rectTransform()->anchoredPosition.x : 0.0f; },
                  [self](float x) {
                      if (self)
                          self->gameObject().rectTransform()->anchoredPosition.x = x;
                  },
                  toX, flightSeconds)
            .SetEase(Ease::Linear);
    // With the default 6 seconds, the music drops and the bells start at 0, the voice comes in at
    // 3, and the end callback runs at 6, after the move.
    flight_ = Sequence::Create()
                  .AppendCallback([self] {
                      if (self) {
                          self->onStartAnim();
                          self->startBellSFX();
                      }
                  })
                  .Append(moveX)
                  .InsertCallback(flightSeconds * 0.5f,
                                  [self] {
                                      if (self)
                                          self->startHoHoHoSFX();
                                  })
                  .AppendCallback([self] {
                      if (self)
                          self->onEndAnim();
                  })
                  .SetLink(Ref<Object>(&gameObject()));
}

void Sleigh::onStartAnim() {
    AudioManager* audio = AudioManager::Instance.get();
    // When the music is already at the lowered volume, as on a restart in mid-flight, no new tween
    // is needed.
    if (audio && audio->musicVolume() != kDuckedMusic)
        audio->tweenMusicTo(kDuckedMusic, kMusicTweenSeconds);
}

void Sleigh::onEndAnim() {
    AudioManager* audio = AudioManager::Instance.get();
    if (!audio)
        return;
    const Preferences* prefs = services().preferences;
    // The target is the stored setting and not the volume found at take-off, which might already
    // have been lowered. Without preferences it is full volume.
    const float setting = prefs ? prefs->getFloat(PlayerPrefConstants::MUSIC_VOLUME, 1.0f) : 1.0f;
    if (audio->musicVolume() != setting)
        audio->tweenMusicTo(setting, kMusicTweenSeconds);
}

void Sleigh::startBellSFX() {
    if (AudioSource* bells = bellsSFX.get())
        bells->Play();
}

void Sleigh::startHoHoHoSFX() {
    if (AudioSource* voice = santaHoHoSFX.get())
        voice->Play();
}

void Sleigh::OnDestroy() {
    flight_.Kill();
    // The stopped sequence no longer reaches its end callback, so the music is restored here.
    onEndAnim();
}

} // namespace tromo
