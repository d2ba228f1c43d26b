/*
 * Drives one music source and hands effects to a pool, with isStopping as the switch between
 * silence and music. Awake subscribes to scene and intro events and starts the clip loads; the end
 * of the intro runs the start-up, which waits for those loads and then fills the pool. Once the
 * start-up has begun, Update starts a clip whenever the switch is off and the music source is not
 * playing. The clip lists hold null slots while loads run, so their readers skip nulls.
 */
#include "audio/AudioManager.h"

#include "platform/engine/ManagerInstance.h"
#include "app/IntroManager.h"
#include "audio/AudioManagerSFXPool.h"
#include "data/Definitions.h"
#include "data/PlayerPrefConstants.h"
#include "data/RandomHelper.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/store/Preferences.h"

#include <algorithm>

namespace tromo {

using namespace platform;

Ref<AudioManager> AudioManager::Instance;

void AudioManager::bind(TypeBuilder<AudioManager>& b) {
    b.TROMO_FIELD(musicAudioSource).TROMO_FIELD(SFX_Pool).TROMO_FIELD(musicClipRefs).TROMO_FIELD(sfxClipRefs);
}

void AudioManager::Awake() {
    claimManagerInstance(Instance, *this);
    Engine& engine = Engine::current();
    sceneLoaded_ = engine.sceneLoaded.subscribe([this](Scene& scene, LoadSceneMode) {
        if (scene.name() == SCREENS::INTRO || scene.name() == SCREENS::GAME_PLAY)
            stop();
        else
            resume();
    });
    // The name is ignored: any unload lifts the silence, and resume() returns early if it is
    // already lifted.
    sceneUnloaded_ = engine.sceneUnloaded.subscribe([this](const std::string&) { resume(); });
    introEnded_ = IntroManager::OnIntroEnded.subscribe([this] { startInit(); });
    loadClips(musicClipRefs, musicClips);
    loadClips(sfxClipRefs, sfxClips);
}

void AudioManager::loadClips(const std::vector<AssetReference>& refs,
                             std::vector<std::shared_ptr<const AudioClip>>& into) {
    ContentCatalogue* content = services().content;
    if (!content)
        return;
    // Every clip keeps its place in the list whatever order the loads finish in.
    into.assign(refs.size(), nullptr);
    for (std::size_t i = 0; i < refs.size(); ++i) {
        ++pendingLoads_;
        loads_.push_back(content->load<AudioClip>(refs[i].key));
        // The list is a member of the manager, so a load that ends after the manager is gone must
        // return before touching it.
        loads_.back().operation().then(
            [self = Ref<AudioManager>(this), &into, i, key = refs[i].key](const auto& op) {
                if (!self)
                    return;
                --self->pendingLoads_;
                if (op.succeeded())
                    into[i] = op.value();
                else
                    Log::error("audio: cannot load " + key + ": " + op.error().describe());
                // The count spans both lists. Erasing nulls while loads are still running would
                // shift the slots that later results write by index. Three clips with the second
                // failed stand as a, null, c and end as a, c.
                if (self->pendingLoads_ == 0) {
                    std::erase(self->musicClips, nullptr);
                    std::erase(self->sfxClips, nullptr);
                }
            });
    }
}

void AudioManager::OnDestroy() {
    audioTween.Kill();
    for (auto& load : loads_)
        load.release();
    // Another manager may hold Instance, and destroying this one must leave that in place.
    if (Instance.get() == this)
        Instance.reset();
}

namespace {
// The manager reference lives in the routine itself, so it can be tested after a wait during which
// the manager may have been destroyed.
Routine initialise(Ref<AudioManager> manager, std::function<void()> finishCallback) {
    if (manager->isInitialized) {
        if (finishCallback)
            finishCallback();
        co_return;
    }
    // Raised before the first wait, so a second call made meanwhile calls back at once and does
    // not build the pool twice.
    manager->isInitialized = true;
    Preferences* prefs = services().preferences;
    if (AudioSource* music = manager->musicAudioSource.get())
        music->setVolume(prefs ? prefs->getFloat(PlayerPrefConstants::MUSIC_VOLUME, 1.0f) : 1.0f);
    manager->stop();
    // NOTE: The clips named by the scene data are also waited for, so that the first effect after the
    // start-up finds its clip.
    co_await until([manager] { return !manager || manager->clipsLoaded(); });
    if (!manager)
        co_return;
    if (AudioManagerSFXPool* pool = manager->SFX_Pool.get()) {
        co_await pool->init();
        if (!manager)
            co_return;
    }
    if (finishCallback)
        finishCallback();
    co_await nextFrame();
}
} // namespace

RoutineHandle AudioManager::startInit(std::function<void()> finishCallback) {
    return StartRoutine(initialise(this, std::move(finishCallback)));
}

// Gives null too for a clip that is still loading or has failed. isStopping is not consulted, so
// effects can sound while the music is silenced.
AudioSource* AudioManager::playSoundEffect(std::string_view name) {
    const auto clip =
        std::find_if(sfxClips.begin(), sfxClips.end(), [&](const auto& c) { return c && c->name == name; });
    if (clip == sfxClips.end())
        return nullptr;
    AudioManagerSFXPool* pool = SFX_Pool.get();
    AudioSource* source = pool ? pool->getAudioSource() : nullptr;
    if (!source)
        return nullptr;
    // Activation marks the source as taken. Play() has to follow in the same call, because the
    // pool's Update deactivates an active object that is not playing.
    source->gameObject().SetActive(true);
    source->setVolume(pool->volume());
    source->clip = *clip;
    source->Play();
    return source;
}

void AudioManager::Stop() {
    if (AudioManager* manager = Instance.get())
        manager->stop();
}

void AudioManager::Resume() {
    if (AudioManager* manager = Instance.get())
        manager->resume();
}

// isStopping is a lasting silent state, true from construction, so a stop() before the first
// resume() does nothing.
void AudioManager::stop() {
    if (isStopping)
        return;
    isStopping = true;
    if (AudioSource* music = musicAudioSource.get())
        music->Stop();
    if (AudioManagerSFXPool* pool = SFX_Pool.get())
        pool->stop();
}

void AudioManager::resume() {
    if (!isStopping)
        return;
    isStopping = false;
    if (AudioSource* music = musicAudioSource.get())
        music->Play();
}

void AudioManager::tweenMusicTo(float m, float duration) {
    // Two tweens alive at once would both write the volume.
    audioTween.Kill();
    AudioSource* music = musicAudioSource.get();
    if (!music)
        return;
    Ref<AudioSource> player(music);
    audioTween = Tween::To([player] { return player ? player->volume() : 0.0f; },
                           [player](float v) {
                               if (player)
                                   player->setVolume(v);
                           },
                           m, duration)
                     .SetLink(music);
}

// Reads the source, not the store, so during a tween it gives the passing value.
float AudioManager::musicVolume() const {
    const AudioSource* music = musicAudioSource.get();
    return music ? music->volume() : 0.0f;
}

void AudioManager::musicVolume(float value) {
    value = std::clamp(value, 0.0f, 1.0f);
    if (Preferences* prefs = services().preferences)
        prefs->setFloat(PlayerPrefConstants::MUSIC_VOLUME, value);
    if (AudioSource* music = musicAudioSource.get())
        music->setVolume(value);
}

float AudioManager::soundEffectsVolume() const {
    const AudioManagerSFXPool* pool = SFX_Pool.get();
    return pool ? pool->volume() : 0.0f;
}

void AudioManager::soundEffectsVolume(float value) {
    if (AudioManagerSFXPool* pool = SFX_Pool.get())
        pool->volume(value);
}

void AudioManager::Update() {
    AudioSource* music = musicAudioSource.get();
    if (!isInitialized || isStopping || !music || music->isPlaying())
        return;
    std::vector<std::shared_ptr<const AudioClip>> clips;
    for (const auto& clip : musicClips) {
        if (clip)
            clips.push_back(clip);
    }
    if (clips.empty())
        return;
    // A single clip loops by itself. With more, looping is off, so the end of each clip brings
    // Update back here for another draw, which may repeat the last one. With three clips the call
    // is Range(0, 3), and the index is valid only as long as Range leaves out its upper end.
    if (clips.size() == 1) {
        music->clip = clips.front();
        music->loop = true;
    } else {
        music->clip = clips[static_cast<std::size_t>(RandomHelper::Range(0, static_cast<int>(clips.size())))];
        music->loop = false;
    }
    music->Play();
}

} // namespace tromo
