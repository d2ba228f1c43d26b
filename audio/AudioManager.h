#pragma once

#include "platform/content/ContentCatalogue.h"
#include "platform/engine/AssetReference.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/render/AudioClip.h"
#include "platform/render/AudioSource.h"
#include "platform/tween/Tween.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace tromo {

class AudioManagerSFXPool;

// Background music from a list of clips, and named sound effects through a pool of sources. Starts
// silent; the intro and the game-play scene silence it again, every other scene brings it back. Both
// volumes are user settings kept in the preferences store.
class AudioManager : public platform::Component {
    TROMO_COMPONENT(AudioManager)
public:
    platform::Ref<platform::AudioSource> musicAudioSource;
    platform::Ref<AudioManagerSFXPool> SFX_Pool;
    // The clips, as they arrive from the content catalogue; the scene data names them by key.
    std::vector<std::shared_ptr<const platform::AudioClip>> musicClips;
    std::vector<std::shared_ptr<const platform::AudioClip>> sfxClips;
    std::vector<platform::AssetReference> musicClipRefs;
    std::vector<platform::AssetReference> sfxClipRefs;
    bool isInitialized = false;
    bool isStopping = true;
    platform::Tween audioTween;

    static platform::Ref<AudioManager> Instance;

    // Runs the start-up once: restores the music volume, silences, builds the effect pool. The callback
    // (if any) runs when it is done, or at once when the start-up ran before.
    platform::RoutineHandle startInit(std::function<void()> finishCallback = {});

    // Plays the effect clip with exactly this name; the source used, or null when there is no such clip
    // (or no source).
    platform::AudioSource* playSoundEffect(std::string_view name);

    // Silence and resume through the instance, when there is one.
    static void Stop();
    static void Resume();
    void stop();
    void resume();

    // Moves the music volume to `m` over `duration` seconds without changing the stored setting.
    void tweenMusicTo(float m, float duration);

    // 0..1. Writing stores the value under MUSIC_VOLUME and applies it.
    float musicVolume() const;
    void musicVolume(float value);
    // 0..1, the effect pool's volume. Writing stores it under SOUND_EFFECTS_VOLUME and applies it.
    float soundEffectsVolume() const;
    void soundEffectsVolume(float value);

    // Whether every clip named by the scene data has arrived or failed.
    bool clipsLoaded() const { return pendingLoads_ == 0; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void loadClips(const std::vector<platform::AssetReference>& refs,
                   std::vector<std::shared_ptr<const platform::AudioClip>>& into);

    std::vector<platform::AssetHandle<platform::AudioClip>> loads_;
    int pendingLoads_ = 0;
    platform::Subscription sceneLoaded_, sceneUnloaded_, introEnded_;
};

} // namespace tromo
