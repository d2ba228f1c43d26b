#pragma once

#include "platform/engine/Event.h"
#include "platform/render/AudioClip.h"

#include <cstdint>
#include <memory>

namespace tromo::platform {

// Where audio sources send their sound. The sources keep time themselves (so that a run sounds the
// same to the app with or without speakers); an output only makes the noise. The desktop front end
// installs one over its mixer; without one, sources play silently.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // A voice is one playback of one source: it starts with play and ends with stop.
    virtual void play(std::uint64_t voice, std::shared_ptr<const AudioClip> clip, float volume,
                      bool loop) = 0;
    virtual void setVolume(std::uint64_t voice, float volume) = 0;
    virtual void pause(std::uint64_t voice, bool paused) = 0;
    virtual void stop(std::uint64_t voice) = 0;

    static AudioOutput* current();
    // Installs the output until the returned subscription is dropped.
    static Subscription install(AudioOutput& output);
};

} // namespace tromo::platform
