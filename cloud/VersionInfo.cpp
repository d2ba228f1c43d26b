/*
 * Builds version records from cloud documents, reads their build numbers from text and decides
 * which records count for this platform.
 */
#include "cloud/VersionInfo.h"

#include "data/NameMatching.h"
#include "platform/clouddb/CloudDocument.h"

#include <charconv>

namespace tromo {

using namespace platform;

std::optional<int> parseBuildNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // from_chars accepts a minus sign but no plus, so the plus is taken off first: "+42" gives 42.
    // A lone "+" is left in place and fails below.
    if (text.size() > 1 && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Success alone is not enough, as from_chars stops at the first character that does not fit:
    // "12a" reads 12 but leaves ptr before the end. A number beyond the range of int sets ec.
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::optional<int> VersionInfo::buildNumber() const {
    return parseBuildNumber(number);
}

VersionInfo VersionInfo::fromDocument(const CloudDocument& document) {
    VersionInfo info;
    info.Id = document.id;
    CloudFieldReader read(document, "versions");
    read.text("number", info.number);
    read.text("version", info.version);
    read.textList("notes", info.notes);
    read.boolean("force", info.force);
    read.text("device", info.device);
    read.logProblems();
    return info;
}

bool VersionInfo::isForThisPlatform() const {
    return device == DEVICE::ALL || Utils::isStringContains(device, DEVICE::CURRENT);
}

} // namespace tromo
