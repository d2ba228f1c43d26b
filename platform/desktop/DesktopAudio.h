#pragma once

#include "platform/render/AudioOutput.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tromo::platform {

// The speakers, through SDL_mixer: each voice plays on a mixer channel. Synthesised clips are rendered
// to samples once and kept; file clips are read from the content folder. Without a sound device (or
// with SDL_AUDIODRIVER=dummy) it opens the dummy device or stays quiet, and the app does not notice.
class DesktopAudio final : public AudioOutput {
public:
    explicit DesktopAudio(std::filesystem::path contentRoot);
    ~DesktopAudio() override;
    DesktopAudio(const DesktopAudio&) = delete;
    DesktopAudio& operator=(const DesktopAudio&) = delete;

    bool isOpen() const { return open_; }

    void play(std::uint64_t voice, std::shared_ptr<const AudioClip> clip, float volume, bool loop) override;
    void setVolume(std::uint64_t voice, float volume) override;
    void pause(std::uint64_t voice, bool paused) override;
    void stop(std::uint64_t voice) override;

private:
    struct Sound {
        std::vector<Sint16> samples; // interleaved, for synthesised clips
        Mix_Chunk* chunk = nullptr;
    };
    Mix_Chunk* chunkFor(const AudioClip& clip);
    int channelOf(std::uint64_t voice) const;

    std::filesystem::path contentRoot_;
    bool open_ = false;
    int frequency_ = 44100;
    int channels_ = 2;
    std::map<std::string, std::unique_ptr<Sound>> sounds_;
    std::vector<std::uint64_t> owners_; // the voice on each mixer channel
};

} // namespace tromo::platform
