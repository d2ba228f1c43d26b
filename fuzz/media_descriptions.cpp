// Video and sound descriptions from content bundles: reading never throws, and an accepted sound
// synthesises within its length, its samples in [-1, 1].
#include "fuzz/FuzzCheck.h"
#include "platform/render/AudioClip.h"
#include "platform/render/VideoClip.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tromo::platform;
    using tromo::fuzz::check;
    const std::string_view text = tromo::fuzz::textOf(data, size);
    ContentEntry entry;
    entry.key = "Clip";
    entry.path = "media/clip.json";
    if (const auto video = VideoClip::fromContent(entry, text))
        check(video->width > 0 && video->height > 0 && std::isfinite(video->length()), "a video has a size");
    if (const auto sound = AudioClip::fromContent(entry, text)) {
        constexpr int kRate = 4000; // enough to run every note, little enough to stay quick
        const std::vector<float> samples = sound->synthesise(kRate);
        check(samples.size() == static_cast<std::size_t>(sound->length * kRate), "a sound lasts its length");
        for (const float s : samples)
            check(s >= -1 && s <= 1, "samples stay in [-1, 1]");
    }
    return 0;
}
