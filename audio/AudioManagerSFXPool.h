#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/render/AudioSource.h"

#include <nlohmann/json.hpp>
#include <vector>

namespace tromo {

// Reusable sound objects for effects. An object is free while it is inactive; every frame the pool
// frees the objects whose sound has ended. When all are busy the pool makes one more: it grows as
// needed and never shrinks.
class AudioManagerSFXPool : public platform::Component {
    TROMO_COMPONENT(AudioManagerSFXPool)
public:
    std::vector<platform::Ref<platform::GameObject>> pooledSFXObjects;
    // The template of one sound object; it carries one audio source.
    nlohmann::json sfxObjectPrefab;
    int initializedPoolAmount = 3;

    // Makes the first objects, one every other frame, after restoring the stored effect volume.
    platform::Routine init();
    // A free source (its object still inactive), made anew when every pooled one is busy; null only
    // when the template gives no audio source.
    platform::AudioSource* getAudioSource();
    // Sets every pooled source, without storing or saving the value.
    void setVolume(float val);
    void stop();

    // The stored effect volume. Writing stores it, saves it under SOUND_EFFECTS_VOLUME and sets every
    // pooled source to it.
    float volume() const { return volume_; }
    void volume(float value);

protected:
    void Update() override;

private:
    platform::GameObject* createObject();

    float volume_ = 1;
};

} // namespace tromo
