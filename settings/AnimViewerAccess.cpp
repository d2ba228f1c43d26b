#include "settings/AnimViewerAccess.h"

namespace tromo {

using namespace platform;

namespace {

constexpr std::string_view kDocument = "Anim Viewer";

// The verdict an entry gives for the address, or none when it is about another address.
std::optional<bool> entryVerdict(const CloudValue& entry, std::string_view email) {
    const CloudMap* map = entry.asMap();
    if (!map)
        return std::nullopt;
    const CloudValue* address = map->find("address");
    const std::string* text = address ? address->asString() : nullptr;
    if (!text || *text != email)
        return std::nullopt;
    const CloudValue* disabled = map->find("disabled");
    if (!disabled)
        return true;
    // NOTE: a "disabled" that is not a boolean is taken as disabled: an entry whose intent cannot be read
    // grants nothing.
    return disabled->asBoolean() == std::optional<bool>(false);
}

} // namespace

bool hasAnimViewerAccess(const CloudSnapshot& features, std::string_view email) {
    if (email.empty())
        return false;
    bool shown = false;
    for (const CloudDocument& document : features.documents) {
        if (document.id != kDocument)
            continue;
        const CloudValue* emails = document.get("Emails");
        const CloudValue::Array* entries = emails ? emails->asArray() : nullptr;
        if (!entries)
            continue;
        for (const CloudValue& entry : *entries) {
            if (const auto verdict = entryVerdict(entry, email))
                shown = *verdict;
        }
    }
    return shown;
}

} // namespace tromo
