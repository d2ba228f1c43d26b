#include "platform/render/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace tromo::platform {
namespace {

constexpr float kTwoPi = 6.28318530718f;

std::optional<AudioClip::Wave> waveNamed(std::string_view name) {
    if (name == "sine")
        return AudioClip::Wave::Sine;
    if (name == "square")
        return AudioClip::Wave::Square;
    if (name == "triangle")
        return AudioClip::Wave::Triangle;
    if (name == "saw")
        return AudioClip::Wave::Saw;
    if (name == "noise")
        return AudioClip::Wave::Noise;
    return std::nullopt;
}

float waveAt(AudioClip::Wave wave, float phase, std::uint32_t& noise) {
    const float p = phase - std::floor(phase);
    switch (wave) {
    case AudioClip::Wave::Sine:
        return std::sin(kTwoPi * p);
    case AudioClip::Wave::Square:
        return p < 0.5f ? 0.6f : -0.6f;
    case AudioClip::Wave::Triangle:
        return 4 * std::fabs(p - 0.5f) - 1;
    case AudioClip::Wave::Saw:
        return 0.7f * (2 * p - 1);
    case AudioClip::Wave::Noise:
        // A small xorshift keeps the noise the same on every run.
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        return static_cast<float>(noise & 0xFFFF) / 32767.5f - 1;
    }
    return 0;
}

} // namespace

std::vector<float> AudioClip::synthesise(int sampleRate) const {
    const auto total = static_cast<std::size_t>(std::max(0.0f, length) * static_cast<float>(sampleRate));
    std::vector<float> samples(total, 0.0f);
    if (sampleRate <= 0)
        return samples;
    const float pattern = patternLength > 0 ? patternLength : length;
    std::uint32_t noise = 0x9E3779B9u;
    for (int r = 0; r < std::max(1, repeat); ++r) {
        for (const Note& note : notes) {
            const float begin = static_cast<float>(r) * pattern + note.start;
            const auto first = static_cast<std::size_t>(begin * static_cast<float>(sampleRate));
            const auto count = static_cast<std::size_t>(note.duration * static_cast<float>(sampleRate));
            float phase = 0;
            for (std::size_t i = 0; i < count && first + i < total; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(sampleRate);
                const float progress = note.duration > 0 ? t / note.duration : 1;
                const float frequency = note.endFrequency > 0
                                            ? note.frequency + (note.endFrequency - note.frequency) * progress
                                            : note.frequency;
                phase += frequency / static_cast<float>(sampleRate);
                float envelope = 1;
                if (note.attack > 0 && t < note.attack)
                    envelope = t / note.attack;
                const float left = note.duration - t;
                if (note.release > 0 && left < note.release)
                    envelope = std::min(envelope, left / note.release);
                samples[first + i] += note.volume * envelope * waveAt(note.wave, phase, noise);
            }
        }
    }
    for (float& s : samples)
        s = std::clamp(s, -1.0f, 1.0f);
    return samples;
}

std::optional<AudioClip> AudioClip::fromContent(const ContentEntry& entry, std::string_view bytes,
                                                std::string& error) {
    const auto data = nlohmann::json::parse(bytes, nullptr, false);
    if (!data.is_object()) {
        error = entry.path + " is not a sound description";
        return std::nullopt;
    }
    AudioClip clip;
    clip.name = entry.key;
    const auto number = [](const nlohmann::json& j, const char* key, float fallback) {
        auto it = j.find(key);
        return it != j.end() && it->is_number() ? it->get<float>() : fallback;
    };
    clip.length = number(data, "length", 0);
    if (!(clip.length > 0)) {
        error = entry.path + " needs a positive length";
        return std::nullopt;
    }
    if (auto file = data.find("file"); file != data.end() && file->is_string())
        clip.file = file->get<std::string>();
    if (auto synth = data.find("synth"); synth != data.end() && synth->is_object()) {
        clip.patternLength = number(*synth, "patternLength", 0);
        clip.repeat = static_cast<int>(number(*synth, "repeat", 1));
        const auto notes = synth->find("notes");
        if (notes != synth->end() && notes->is_array()) {
            for (const auto& n : *notes) {
                if (!n.is_object())
                    continue;
                Note note;
                note.start = number(n, "start", 0);
                note.duration = number(n, "duration", 0);
                note.frequency = number(n, "frequency", 440);
                note.endFrequency = number(n, "endFrequency", 0);
                note.volume = std::clamp(number(n, "volume", 1), 0.0f, 1.0f);
                note.attack = number(n, "attack", 0.005f);
                note.release = number(n, "release", 0.05f);
                if (auto wave = n.find("wave"); wave != n.end() && wave->is_string()) {
                    const auto w = waveNamed(wave->get<std::string>());
                    if (!w) {
                        error = entry.path + ": unknown wave " + wave->get<std::string>();
                        return std::nullopt;
                    }
                    note.wave = *w;
                }
                clip.notes.push_back(note);
            }
        }
    }
    if (clip.file.empty() && clip.notes.empty()) {
        error = entry.path + " has neither a file nor notes";
        return std::nullopt;
    }
    return clip;
}

} // namespace tromo::platform
