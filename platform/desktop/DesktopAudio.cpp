/*
 * Plays clips through SDL_mixer and maps voice numbers to mixer channels. The play method gets a
 * chunk from chunkFor, which loads or renders a clip once and keeps it, then notes the voice in
 * owners_ under the channel that was chosen. Volume, pause and stop find that channel again
 * through channelOf and do nothing for a voice that is not listed. If the device did not open,
 * owners_ stays empty and play returns early, so every call is harmless.
 */
#include "platform/desktop/DesktopAudio.h"

#include "platform/desktop/ContentFile.h"
#include "platform/engine/Log.h"
#include "platform/engine/Math.h"

#include <cmath>

namespace tromo::platform {
namespace {
constexpr int kMixerChannels = 32;
}

DesktopAudio::DesktopAudio(std::filesystem::path contentRoot) : contentRoot_(std::move(contentRoot)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::warning(std::string("audio: no sound: ") + SDL_GetError());
        return;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::warning(std::string("audio: no sound: ") + Mix_GetError());
        // Undoes the init above; the destructor skips its own clean-up while open_ is false.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Uint16 format = 0;
    // The device may run at another rate or channel count than requested, and synthesised clips
    // are rendered for the real values.
    Mix_QuerySpec(&frequency_, &format, &channels_);
    Mix_AllocateChannels(kMixerChannels);
    owners_.assign(kMixerChannels, 0);
    open_ = true;
}

DesktopAudio::~DesktopAudio() {
    if (!open_)
        return;
    // Playback stops before the chunks are freed, and the chunks are freed before the mixer
    // closes.
    Mix_HaltChannel(-1);
    for (auto& [name, sound] : sounds_) {
        if (sound->chunk)
            Mix_FreeChunk(sound->chunk);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Clips are told apart by name and file together. A failed load is stored as a null chunk too, so
// it is warned about once and not tried again.
Mix_Chunk* DesktopAudio::chunkFor(const AudioClip& clip) {
    const std::string key = clip.name + "|" + clip.file;
    if (auto it = sounds_.find(key); it != sounds_.end())
        return it->second->chunk;
    auto sound = std::make_unique<Sound>();
    if (!clip.isSynthesised()) {
        if (const auto path = contentFile(contentRoot_, clip.file); path.ok()) {
            sound->chunk = Mix_LoadWAV(path->c_str());
            if (!sound->chunk)
                Log::warning("audio: cannot read " + clip.file + ": " + Mix_GetError());
        } else {
            Log::warning("audio: " + path.error().describe());
        }
    } else {
        const std::vector<float> mono = clip.synthesise(frequency_);
        sound->samples.resize(mono.size() * static_cast<std::size_t>(channels_));
        for (std::size_t i = 0; i < mono.size(); ++i) {
            // Full scale 1.0 becomes 30000, a little under the 16-bit limit of 32767. With two
            // channels, mono sample 3 fills places 6 and 7.
            const auto v = static_cast<Sint16>(std::lround(mono[i] * 30000.0f));
            for (int c = 0; c < channels_; ++c)
                sound->samples[i * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(c)] = v;
        }
        if (!sound->samples.empty()) {
            // The chunk points into the samples without copying them, so the Sound has to keep
            // them, unchanged, for as long as the chunk exists.
            sound->chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(sound->samples.data()),
                                             static_cast<Uint32>(sound->samples.size() * sizeof(Sint16)));
        }
    }
    Mix_Chunk* chunk = sound->chunk;
    sounds_[key] = std::move(sound);
    return chunk;
}

// Returns -1 for an unknown voice. Since 0 marks a channel without an owner, 0 cannot serve as a
// voice number.
int DesktopAudio::channelOf(std::uint64_t voice) const {
    for (std::size_t i = 0; i < owners_.size(); ++i) {
        if (owners_[i] == voice)
            return static_cast<int>(i);
    }
    return -1;
}

void DesktopAudio::play(std::uint64_t voice, std::shared_ptr<const AudioClip> clip, float volume, bool loop) {
    if (!open_ || !clip)
        return;
    Mix_Chunk* chunk = chunkFor(*clip);
    if (!chunk)
        return;
    // Channel -1 asks for any free channel; a loop count of -1 repeats without end and 0 plays
    // once.
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || static_cast<std::size_t>(channel) >= owners_.size())
        return; // every channel busy: skip it
    owners_[static_cast<std::size_t>(channel)] = voice;
    // Set at every start, because a channel keeps the volume of its previous voice. A volume of
    // 0.5 becomes 64 of 128.
    Mix_Volume(channel, static_cast<int>(std::lround(Clamp01(volume) * MIX_MAX_VOLUME)));
}

void DesktopAudio::setVolume(std::uint64_t voice, float volume) {
    if (const int channel = channelOf(voice); channel >= 0)
        Mix_Volume(channel, static_cast<int>(std::lround(Clamp01(volume) * MIX_MAX_VOLUME)));
}

void DesktopAudio::pause(std::uint64_t voice, bool paused) {
    if (const int channel = channelOf(voice); channel >= 0) {
        if (paused)
            Mix_Pause(channel);
        else
            Mix_Resume(channel);
    }
}

void DesktopAudio::stop(std::uint64_t voice) {
    if (const int channel = channelOf(voice); channel >= 0) {
        Mix_HaltChannel(channel);
        owners_[static_cast<std::size_t>(channel)] = 0;
    }
}

} // namespace tromo::platform
