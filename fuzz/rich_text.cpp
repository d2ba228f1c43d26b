// Rich text from content and services: splitting never throws, and the runs hold exactly the text
// that stripping the tags leaves.
#include "fuzz/FuzzCheck.h"
#include "platform/ui/RichText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tromo::platform;
    using tromo::fuzz::check;
    const std::string_view text = tromo::fuzz::textOf(data, size);
    const std::vector<TextRun> runs = parseRichText(text, TextRun{});
    std::string joined;
    for (const auto& run : runs)
        joined += run.text;
    check(joined == stripRichText(text), "the runs hold the text without its tags");
    parseColorValue(text);
    return 0;
}
