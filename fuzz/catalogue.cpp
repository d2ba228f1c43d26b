// Catalogue text from the content host: parsing never throws, and an accepted catalogue written out
// reads back as the same catalogue.
#include "fuzz/FuzzCheck.h"
#include "platform/content/CatalogueData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tromo::fuzz::check;
    using tromo::platform::CatalogueData;
    const std::string_view text = tromo::fuzz::textOf(data, size);
    // Both modes run on every input, since requiring digests may change what is accepted; a
    // refusal in one mode still lets the other run.
    for (const bool requireDigests : {true, false}) {
        std::vector<std::string> warnings;
        const auto catalogue = CatalogueData::parse(text, &warnings, requireDigests);
        check(catalogue.ok() || !catalogue.error().message.empty(), "a refused catalogue says why");
        if (!catalogue)
            continue;
        for (const auto& entry : catalogue->entries)
            check(CatalogueData::isSafeRelativePath(entry.path) && catalogue->bundle(entry.bundle),
                  "an accepted entry has a safe path and a listed bundle");
        const std::string dumped = catalogue->dump();
        // Parsed under the same requireDigests, so the written text is judged by the rule that
        // accepted the original.
        const auto again = CatalogueData::parse(dumped, nullptr, requireDigests);
        // Compares two dumps rather than a dump with the input, which may be laid out differently.
        check(again.ok() && again->dump() == dumped, "a written catalogue reads back the same");
    }
    return 0;
}
