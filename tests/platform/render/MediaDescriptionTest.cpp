/*
 * Checks how video and sound descriptions are read from content JSON: a good one gives its values,
 * and a broken one gives a data error that names the file. Many of the broken cases are valid JSON
 * with a value of the wrong kind or far out of range, which must be refused before a size is
 * computed from it. The sound test also synthesises samples to check their number.
 */
#include "platform/render/AudioClip.h"
#include "platform/render/VideoClip.h"

#include <gtest/gtest.h>

using namespace tromo::platform;

namespace {

// Only the kind differs between tests. The path matters because every refusal must mention it.
ContentEntry entry(const char* kind) {
    ContentEntry e;
    e.key = "Clip";
    e.kind = kind;
    e.path = "media/clip.json";
    return e;
}

} // namespace

TEST(MediaDescriptions, AVideoDescriptionIsReadWithinItsBounds) {
    const auto clip = VideoClip::fromContent(
        entry("video"), R"({"width": 1080, "height": 1920, "frameCount": 240, "frameRate": 30, "file": "a.mp4"})");
    ASSERT_TRUE(clip) << clip.error().describe();
    EXPECT_EQ(clip->width, 1080);
    EXPECT_EQ(clip->frameCount, 240);
    // 240 frames at 30 a second last 8 seconds.
    EXPECT_DOUBLE_EQ(clip->length(), 8.0);
    EXPECT_EQ(clip->file, "a.mp4");

    // 1e300 is a valid JSON number that no int can hold, and 2.5 frames would be cut to 2 by a
    // plain conversion, so both have to be refused, not converted.
    const std::pair<const char*, const char*> broken[] = {
        {"width as text", R"({"width": "wide", "height": 1920, "frameCount": 240})"},
        {"width beyond any int", R"({"width": 1e300, "height": 1920, "frameCount": 240})"},
        {"negative height", R"({"width": 1080, "height": -1920, "frameCount": 240})"},
        {"fractional frame count", R"({"width": 1080, "height": 1920, "frameCount": 2.5})"},
        {"frame rate as text", R"({"width": 1080, "height": 1920, "frameCount": 240, "frameRate": "30"})"},
        {"file a number", R"({"width": 1080, "height": 1920, "frameCount": 240, "file": 5})"},
        {"not an object", "[1080, 1920]"},
    };
    for (const auto& [name, text] : broken) {
        const auto refused = VideoClip::fromContent(entry("video"), text);
        ASSERT_FALSE(refused) << name;
        EXPECT_EQ(refused.error().kind, Error::Kind::BadData) << name;
        // The caller sees only the error, so the path in its message is what leads back to the
        // broken description.
        EXPECT_NE(refused.error().message.find("media/clip.json"), std::string::npos)
            << name << ": " << refused.error().message;
    }
}

TEST(MediaDescriptions, ASoundDescriptionCannotAskForAbsurdSizes) {
    const auto clip = AudioClip::fromContent(entry("audio"),
                                             R"({"length": 0.5, "synth": {"repeat": 2, "patternLength": 0.25,
            "notes": [{"start": 0, "duration": 0.2, "frequency": 180, "wave": "square"}]}})");
    ASSERT_TRUE(clip) << clip.error().describe();
    EXPECT_EQ(clip->repeat, 2);
    ASSERT_EQ(clip->notes.size(), 1u);
    EXPECT_EQ(clip->notes[0].wave, AudioClip::Wave::Square);
    // Half a second at 8000 samples a second is 4000 samples, which two repeats of the 0.25 second
    // pattern fill exactly.
    EXPECT_EQ(clip->synthesise(8000).size(), 4000u);

    // Builds a list of 600 small notes, each fine by itself, so that their number is the reason to
    // refuse it. A comma goes before each note but the first.
    const std::string manyNotes = R"({"length": 1, "synth": {"notes": [)" + [] {
        std::string notes;
        for (int i = 0; i < 600; ++i)
            notes += std::string(i ? "," : "") + R"({"duration": 0.1})";
        return notes;
    }() + "]}}";
    // 1e39 fits a double but exceeds the largest float, about 3.4e38. In the synthesis case it is
    // the product that is too large: a 600 second note repeated 64 times makes 38,400 seconds of
    // sound. The texts are strings rather than literals because one of them is built at run time.
    const std::pair<const char*, std::string> broken[] = {
        {"ten million seconds", R"({"length": 1e7, "file": "a.wav"})"},
        {"start beyond any float",
         R"({"length": 1, "synth": {"notes": [{"start": 1e39, "duration": 0.1}]}})"},
        {"length as text", R"({"length": "1", "file": "a.wav"})"},
        {"notes not a list", R"({"length": 1, "synth": {"notes": 5}})"},
        {"a note not an object", R"({"length": 1, "synth": {"notes": [5]}})"},
        {"repeat beyond reason", R"({"length": 1, "synth": {"repeat": 1e12, "notes": [{"duration": 0.1}]}})"},
        {"too many notes", manyNotes},
        {"too much to synthesise",
         R"({"length": 600, "synth": {"repeat": 64, "notes": [{"duration": 600}]}})"},
        {"wave a number", R"({"length": 1, "synth": {"notes": [{"duration": 0.1, "wave": 5}]}})"},
        {"volume as text", R"({"length": 1, "synth": {"notes": [{"duration": 0.1, "volume": "loud"}]}})"},
    };
    for (const auto& [name, text] : broken) {
        const auto refused = AudioClip::fromContent(entry("audio"), text);
        ASSERT_FALSE(refused) << name;
        EXPECT_EQ(refused.error().kind, Error::Kind::BadData) << name;
        EXPECT_NE(refused.error().message.find("media/clip.json"), std::string::npos)
            << name << ": " << refused.error().message;
    }

    // A clip filled in by code never passes through the reader and its checks, so synthesise has
    // to apply the limit itself; unlimited, this length would ask for 80 billion samples.
    AudioClip endless;
    endless.length = 1e7f;
    EXPECT_EQ(endless.synthesise(8000).size(), static_cast<std::size_t>(AudioClip::kMaxLengthSeconds * 8000))
        << "a clip made in code is held to the longest clip too";
}
