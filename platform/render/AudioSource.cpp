/*
 * Keeps the playback time of a sound and passes each change on to the installed output, if there
 * is one. Play opens a numbered voice, Update moves the time on until the clip wraps or stops, and
 * Stop closes the voice. The time is counted here and not read back from the output, so a source
 * runs the same without one. A clip given by reference arrives later, through the callback set in
 * Awake.
 */
#include "platform/render/AudioSource.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/render/AudioOutput.h"
#include "platform/render/InstalledOutput.h"

#include <algorithm>
#include <cmath>

namespace tromo::platform {
namespace {

// Counts from 1, which leaves 0 free to mean "no voice" in voice_. All sources share the counter,
// so their voices never collide in the output.
std::uint64_t nextVoice() {
    static std::uint64_t counter = 0;
    return ++counter;
}

} // namespace

AudioOutput* AudioOutput::current() {
    return InstalledOutput<AudioOutput>::current();
}

Subscription AudioOutput::install(AudioOutput& output) {
    return InstalledOutput<AudioOutput>::install(output);
}

void AudioSource::bind(TypeBuilder<AudioSource>& b) {
    b.TROMO_FIELD(clipRef).TROMO_FIELD(loop).TROMO_FIELD(playOnAwake).field("volume", &AudioSource::volume_);
}

void AudioSource::Awake() {
    volume_ = std::clamp(volume_, 0.0f, 1.0f);
    ContentCatalogue* content = services().content;
    if (!clip && clipRef.isSet() && content) {
        clipLoad_ = content->load<AudioClip>(clipRef.key);
        // The load may finish after the source is gone, hence the Ref that is tested before use.
        clipLoad_.operation().then([self = Ref<AudioSource>(this)](const auto& op) {
            if (!self)
                return;
            if (!op.succeeded()) {
                Log::error("audio: cannot load " + self->clipRef.key + ": " + op.error().describe());
                return;
            }
            self->clip = op.value();
            // A source disabled while loading keeps the clip but stays silent.
            if (self->playOnAwake && self->isActiveAndEnabled())
                self->Play();
        });
    }
    if (playOnAwake && clip)
        Play();
}

void AudioSource::setVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (voice_ != 0) {
        if (AudioOutput* output = AudioOutput::current())
            output->setVolume(voice_, volume_);
    }
}

void AudioSource::Play() {
    endVoice();
    if (!clip || !isActiveAndEnabled())
        return;
    playing_ = true;
    paused_ = false;
    time_ = 0;
    startedFrame_ = Engine::current().clock().frameCount;
    voice_ = nextVoice();
    if (AudioOutput* output = AudioOutput::current())
        output->play(voice_, clip, volume_, loop);
}

void AudioSource::Stop() {
    endVoice();
    playing_ = false;
    paused_ = false;
    time_ = 0;
}

void AudioSource::Pause() {
    if (!playing_)
        return;
    playing_ = false;
    paused_ = true;
    // The voice number and time_ are kept, so UnPause goes on from the same place.
    if (AudioOutput* output = AudioOutput::current(); output && voice_)
        output->pause(voice_, true);
}

void AudioSource::UnPause() {
    if (!paused_)
        return;
    paused_ = false;
    playing_ = true;
    if (AudioOutput* output = AudioOutput::current(); output && voice_)
        output->pause(voice_, false);
}

void AudioSource::endVoice() {
    if (voice_ == 0)
        return;
    if (AudioOutput* output = AudioOutput::current())
        output->stop(voice_);
    // Makes a second call do nothing, as when OnDisable and OnDestroy both stop the source.
    voice_ = 0;
}

void AudioSource::Update() {
    if (!playing_ || !clip)
        return;
    // The frame that started the sound does not also advance it.
    if (Engine::current().clock().frameCount == startedFrame_)
        return;
    time_ += Engine::current().clock().unscaledDeltaTime;
    if (time_ < clip->length)
        return;
    if (loop) {
        // Keeps the overshoot so that loops don't drift: with a length of 0.25, a time of 0.27
        // becomes 0.02. The output was told to loop in Play.
        time_ = std::fmod(time_, clip->length);
    } else {
        Stop();
    }
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
    clipLoad_.release();
}

} // namespace tromo::platform
