// The record mapper over any text: reading never throws, and what it writes reads back the same.
#include "fuzz/FuzzCheck.h"
#include "platform/json/JsonMapper.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

enum class Shade { Light, Dark };

struct Part {
    std::string Name;
    int Count = 0;
    std::optional<double> Ratio;
};
TROMO_JSON_RECORD(Part, Name, Count, Ratio)

// One field of every kind the mapper supports.
struct Sample {
    bool Flag = false;
    std::int64_t Big = 0;
    std::uint8_t Small = 0;
    unsigned Id = 0;
    float Weight = 0;
    double Exact = 0;
    std::string Text;
    Shade shade = Shade::Light;
    Part Main;
    std::vector<Part> Parts;
    std::map<std::string, int> Counts;
    std::optional<std::vector<std::string>> Tags;
    std::vector<std::optional<int>> Gaps;
    nlohmann::json Extra;
};
TROMO_JSON_RECORD(Sample, Flag, Big, Small, Id, Weight, Exact, Text, shade, Main, Parts, Counts, Tags, Gaps,
                  Extra)

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tromo::platform;
    using tromo::fuzz::check;
    const std::string_view text = tromo::fuzz::textOf(data, size);
    tromo::platform::JsonReport report;
    const auto sample = parseRecord<Sample>(text, &report);
    parseRecord<std::vector<Part>>(text);
    parseRecord<std::map<std::string, std::optional<Part>>>(text);
    if (!sample)
        return 0;
    // A float that is not finite is written as null, which reads back as the default; after one round
    // the text is stable.
    const auto once = parseRecord<Sample>(toJsonText(*sample));
    check(once.has_value(), "the mapper reads what it wrote");
    const std::string first = toJsonText(*once);
    const auto twice = parseRecord<Sample>(first);
    check(twice.has_value() && toJsonText(*twice) == first, "a written record reads back the same");
    return 0;
}
