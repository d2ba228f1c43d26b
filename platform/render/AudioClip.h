#pragma once

#include "platform/content/ContentEntry.h"
#include "platform/engine/Result.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tromo::platform {

// A sound of the content catalogue, described by a small JSON document. The length is what playback
// goes by everywhere; the sound itself is either a file beside the catalogue or a short list of
// synthesised notes, so that the content pack needs no recordings to make sound:
//
//   { "length": 0.25, "file": "audio/bounce.wav" }
//   { "length": 0.25, "synth": { "notes": [ { "start": 0, "duration": 0.2, "frequency": 180,
//     "endFrequency": 60, "volume": 0.9, "wave": "sine", "attack": 0.005, "release": 0.15 } ],
//     "repeat": 1 } }
//
// The headless front end plays a clip by time alone; the desktop front end mixes its samples.
struct AudioClip {
    // Bounds of a description the app accepts; beyond them a clip is damaged. The longest clip bounds
    // every time in it and, with the sample rate, the samples synthesise() allocates.
    static constexpr double kMaxLengthSeconds = 600;
    static constexpr double kMaxFrequency = 24000;
    static constexpr int kMaxRepeat = 64;
    static constexpr std::size_t kMaxNotes = 512;
    static constexpr double kMaxNoteSeconds = 1200; // notes times repeats, what synthesis costs
    static constexpr int kMaxSampleRate = 192000;

    enum class Wave { Sine, Square, Triangle, Saw, Noise };
    struct Note {
        float start = 0;    // seconds from the start of the pattern
        float duration = 0; // seconds
        float frequency = 440;
        float endFrequency = 0; // a slide to this frequency over the note; 0 for none
        float volume = 1;       // 0..1
        Wave wave = Wave::Sine;
        float attack = 0.005f; // seconds to full volume
        float release = 0.05f; // seconds of fade at the end of the note
    };

    std::string name;
    float length = 0; // seconds
    std::string file; // relative to the content folder; empty for a synthesised clip
    std::vector<Note> notes;
    float patternLength = 0; // seconds between repeats of the notes; the whole length when 0
    int repeat = 1;

    bool isSynthesised() const { return file.empty(); }
    // The synthesised sound as mono samples in [-1, 1], `length` seconds long.
    std::vector<float> synthesise(int sampleRate) const;

    static Result<AudioClip> fromContent(const ContentEntry& entry, std::string_view bytes);
};

} // namespace tromo::platform
