/*
 * Reads sound descriptions from JSON and renders their notes into one buffer of float samples.
 * fromContent checks the description and bounds its times, note count, repeats and total playing
 * time before it returns a clip. synthesise then walks the notes once per repeat, shapes each with
 * a pitch glide and an envelope, and adds it to the buffer. Both work without shared state, so
 * equal clips at equal rates give equal samples.
 */
#include "platform/render/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "platform/json/JsonFields.h"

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

// `phase` counts cycles, and its fraction is the position within one cycle. Noise ignores it and
// advances `noise` instead, which must not be zero: shifts and xors would keep it there.
float waveAt(AudioClip::Wave wave, float phase, std::uint32_t& noise) {
    const float p = phase - std::floor(phase);
    switch (wave) {
    case AudioClip::Wave::Sine:
        return std::sin(kTwoPi * p);
    case AudioClip::Wave::Square:
        return p < 0.5f ? 0.6f : -0.6f;
    case AudioClip::Wave::Triangle:
        // Falls from 1 at the start of the cycle to -1 at its middle and rises again; a quarter of
        // the way through it is 0.
        return 4 * std::fabs(p - 0.5f) - 1;
    case AudioClip::Wave::Saw:
        return 0.7f * (2 * p - 1);
    case AudioClip::Wave::Noise:
        // A small xorshift keeps the noise the same on every run.
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        // Maps the low 16 bits to -1 through 1: 0 gives -1 and 65535 gives 1.
        return static_cast<float>(noise & 0xFFFF) / 32767.5f - 1;
    }
    return 0;
}

} // namespace

std::vector<float> AudioClip::synthesise(int sampleRate) const {
    if (sampleRate <= 0 || sampleRate > kMaxSampleRate)
        return {};
    // A clip made in code is held to the same bounds as one read from content.
    const float seconds = std::clamp(length, 0.0f, static_cast<float>(kMaxLengthSeconds));
    const auto total = static_cast<std::size_t>(seconds * static_cast<float>(sampleRate));
    std::vector<float> samples(total, 0.0f);
    // Repeats are spaced by the pattern: with a pattern of 2 seconds, a note starting at 0.5
    // begins at 6.5 in the round where r is 3. Without a pattern length the spacing is the whole
    // clip, so later rounds fall past its end and add nothing.
    const float pattern = patternLength > 0 ? patternLength : length;
    // Shared by all notes of this call, so successive noise notes differ, and adding or moving one
    // changes the noise of those after it.
    std::uint32_t noise = 0x9E3779B9u;
    for (int r = 0; r < std::max(1, repeat); ++r) {
        for (const Note& note : notes) {
            const float begin = static_cast<float>(r) * pattern + note.start;
            const auto first = static_cast<std::size_t>(begin * static_cast<float>(sampleRate));
            const auto count = static_cast<std::size_t>(note.duration * static_cast<float>(sampleRate));
            float phase = 0;
            // A note that runs past the end of the clip is cut there.
            for (std::size_t i = 0; i < count && first + i < total; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(sampleRate);
                const float progress = note.duration > 0 ? t / note.duration : 1;
                // An end frequency of 0 means no glide. From 400 to 800, a quarter of the way
                // through the note gives 500.
                const float frequency = note.endFrequency > 0
                                            ? note.frequency + (note.endFrequency - note.frequency) * progress
                                            : note.frequency;
                // Adds up the cycles sample by sample, so the wave stays continuous while the
                // frequency changes. Multiplying the current frequency by t would give a wrong
                // pitch during a glide.
                phase += frequency / static_cast<float>(sampleRate);
                float envelope = 1;
                if (note.attack > 0 && t < note.attack)
                    envelope = t / note.attack;
                const float left = note.duration - t;
                // Where attack and release overlap the lower one counts, so a short note may never
                // reach full volume. With an attack of 0.005 and a release of 0.05, a note of 0.04
                // seconds peaks at 0.035 / 0.05 = 0.7.
                if (note.release > 0 && left < note.release)
                    envelope = std::min(envelope, left / note.release);
                samples[first + i] += note.volume * envelope * waveAt(note.wave, phase, noise);
            }
        }
    }
    // Overlapping notes are summed and can exceed full scale, so the limit is applied after all of
    // them are mixed.
    for (float& s : samples)
        s = std::clamp(s, -1.0f, 1.0f);
    return samples;
}

Result<AudioClip> AudioClip::fromContent(const ContentEntry& entry, std::string_view bytes) {
    auto parsed = parseDocument(bytes, entry.path);
    if (!parsed.ok()) {
        return parsed.error();
    }
    JsonFields data(parsed.value(), entry.path);
    AudioClip clip;
    clip.name = entry.key;
    // Every time is bounded by the longest clip, so no product below leaves the range of its type.
    const auto seconds = [](JsonFields& fields, const char* key, double fallback) {
        return static_cast<float>(fields.number(key, fallback, 0, kMaxLengthSeconds));
    };
    clip.length = seconds(data, "length", 0);
    clip.file = data.text("file");
    double noteSeconds = 0;
    if (const nlohmann::json* synthData = data.object("synth")) {
        JsonFields synth(*synthData, entry.path + ": synth");
        clip.patternLength = seconds(synth, "patternLength", 0);
        clip.repeat = synth.integer("repeat", 1, 1, kMaxRepeat);
        const nlohmann::json* notes = synth.array("notes");
        // The count is tested before any note is read, so an oversized list costs no parsing of
        // its notes.
        if (notes && notes->size() > kMaxNotes)
            synth.fail("notes", "a list of at most " + std::to_string(kMaxNotes) + " notes");
        else if (notes) {
            for (const auto& n : *notes) {
                JsonFields fields(n, entry.path + ": a note");
                Note note;
                note.start = seconds(fields, "start", 0);
                note.duration = seconds(fields, "duration", 0);
                note.frequency = static_cast<float>(fields.number("frequency", 440, 0, kMaxFrequency));
                note.endFrequency = static_cast<float>(fields.number("endFrequency", 0, 0, kMaxFrequency));
                // A volume past full is clamped rather than refused: it is a loud note, not damage.
                note.volume = std::clamp(static_cast<float>(fields.number("volume", 1, -1e6, 1e6)), 0.0f, 1.0f);
                note.attack = seconds(fields, "attack", 0.005);
                note.release = seconds(fields, "release", 0.05);
                const std::string wave = fields.text("wave", "sine");
                if (const auto w = waveNamed(wave))
                    note.wave = *w;
                else if (fields.ok())
                    fields.fail("wave", "one of sine, square, triangle, saw and noise");
                if (!fields.ok()) {
                    return Error::badData(fields.problem());
                }
                // Counts no more than the clip's length, since synthesis stops there: a note of 10
                // seconds in a clip of 2 adds 2. This needs `length` to be read before the notes.
                noteSeconds += std::min(note.duration, clip.length);
                clip.notes.push_back(note);
            }
        }
        if (!synth.ok()) {
            return Error::badData(synth.problem());
        }
    }
    if (!data.ok()) {
        return data.error();
    }
    // A missing length reads as 0 and is refused here, for clips with a file as well. The negated
    // comparison also rejects a NaN.
    if (!(clip.length > 0)) {
        return Error::badData(entry.path + " needs a positive length");
    }
    // Synthesis costs time in proportion to the notes it plays, repeats included.
    if (noteSeconds * clip.repeat > kMaxNoteSeconds) {
        return Error::badData(entry.path + " plays more than " + std::to_string(static_cast<int>(kMaxNoteSeconds)) +
                " seconds of notes");
    }
    // Either source is enough, and a clip may have both.
    if (clip.file.empty() && clip.notes.empty()) {
        return Error::badData(entry.path + " has neither a file nor notes");
    }
    return clip;
}

} // namespace tromo::platform
