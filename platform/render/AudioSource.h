#pragma once

#include "platform/content/ContentCatalogue.h"
#include "platform/engine/AssetReference.h"
#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/render/AudioClip.h"

#include <cstdint>
#include <memory>

namespace tromo::platform {

// Plays one clip at a time, advancing by real (unscaled) frame time: a clip that is not looping stops by
// itself after its length. Disabling the source, or its object, stops it.
class AudioSource : public Component {
    TROMO_COMPONENT(AudioSource)
public:
    std::shared_ptr<const AudioClip> clip;
    // A clip for the source to load by itself when none is given in code; `clip` is set once it arrives.
    AssetReference clipRef;
    bool loop = false;
    bool playOnAwake = false;

    float volume() const { return volume_; }
    // Clamped to [0, 1]; applies to the sound already playing.
    void setVolume(float volume);

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool isPlaying() const { return playing_; }
    // Seconds into the clip.
    float time() const { return time_; }

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void endVoice();

    AssetHandle<AudioClip> clipLoad_;
    float volume_ = 1;
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0;
    long startedFrame_ = -1;
    std::uint64_t voice_ = 0;
};

} // namespace tromo::platform
