/*
 * Keeps reusable sound objects, where being inactive means being free. init() reads the stored
 * volume first, so that new objects start with it, and then creates the first ones over several
 * frames. getAudioSource() gives out a free one or makes another, and Update returns those that
 * have finished by deactivating them.
 */
#include "audio/AudioManagerSFXPool.h"

#include "data/PlayerPrefConstants.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Services.h"
#include "platform/store/Preferences.h"

#include <algorithm>

namespace tromo {

using namespace platform;

void AudioManagerSFXPool::bind(TypeBuilder<AudioManagerSFXPool>& b) {
    b.TROMO_FIELD(sfxObjectPrefab).TROMO_FIELD(initializedPoolAmount);
}

// Null means the template carries no AudioSource; nothing is then added to the pool.
GameObject* AudioManagerSFXPool::createObject() {
    GameObject* made = nullptr;
    if (sfxObjectPrefab.is_object())
        made = Instantiate(Prefab{"SFXObject", sfxObjectPrefab}, &gameObject());
    if (!made) {
        // Without a usable template a bare object with a source does the same job.
        made = &GameObject::Create("SFXObject", &gameObject());
        made->AddComponent<AudioSource>();
    }
    made->SetActive(false);
    if (!made->GetComponent<AudioSource>()) {
        Log::error("the sound object template has no AudioSource");
        return nullptr;
    }
    made->GetComponent<AudioSource>()->setVolume(volume_);
    pooledSFXObjects.emplace_back(made);
    return made;
}

Routine AudioManagerSFXPool::init() {
    Ref<AudioManagerSFXPool> self(this);
    Preferences* prefs = services().preferences;
    volume_ = std::clamp(prefs ? prefs->getFloat(PlayerPrefConstants::SOUND_EFFECTS_VOLUME, 1.0f) : 1.0f,
                         0.0f, 1.0f);
    pooledSFXObjects.clear();
    // One object per frame. Either wait can outlast the pool, hence a check after each before
    // members are used again.
    for (int i = 0; i < initializedPoolAmount; ++i) {
        createObject();
        co_await endOfFrame();
        if (!self)
            co_return;
        co_await nextFrame();
        if (!self)
            co_return;
    }
}

// The source comes back still inactive. The caller must activate its object, or the next call
// finds the same one free. The pool has no upper limit: with five objects all active, a sixth is
// made and kept.
AudioSource* AudioManagerSFXPool::getAudioSource() {
    for (auto& ref : pooledSFXObjects) {
        if (GameObject* o = ref.get(); o && !o->activeSelf())
            return o->GetComponent<AudioSource>();
    }
    GameObject* made = createObject();
    return made ? made->GetComponent<AudioSource>() : nullptr;
}

// Touches the sources only; volume_ and the stored setting stay as they are.
void AudioManagerSFXPool::setVolume(float val) {
    for (auto& ref : pooledSFXObjects) {
        if (GameObject* o = ref.get()) {
            if (auto* source = o->GetComponent<AudioSource>())
                source->setVolume(val);
        }
    }
}

void AudioManagerSFXPool::volume(float value) {
    volume_ = std::clamp(value, 0.0f, 1.0f);
    if (Preferences* prefs = services().preferences)
        prefs->setFloat(PlayerPrefConstants::SOUND_EFFECTS_VOLUME, volume_);
    setVolume(volume_);
}

// Stopped objects stay active until the next Update finds them silent.
void AudioManagerSFXPool::stop() {
    for (auto& ref : pooledSFXObjects) {
        if (GameObject* o = ref.get()) {
            if (auto* source = o->GetComponent<AudioSource>())
                source->Stop();
        }
    }
}

void AudioManagerSFXPool::Update() {
    // Objects destroyed from outside drop out of the pool instead of counting as busy for ever.
    std::erase_if(pooledSFXObjects, [](const Ref<GameObject>& ref) { return !ref; });
    for (auto& ref : pooledSFXObjects) {
        // Not null here, since empty references were erased just above.
        GameObject* o = ref.get();
        if (!o->activeSelf())
            continue;
        auto* source = o->GetComponent<AudioSource>();
        if (!source || !source->isPlaying())
            o->SetActive(false);
    }
}

} // namespace tromo
