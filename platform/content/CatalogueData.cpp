/*
 * Turns catalogue JSON into bundle and entry lists and writes them back as text. Parsing runs in
 * two passes: the bundles first, with the built-in one put in ahead of them, then the entries,
 * since each entry's bundle name is looked up in the finished list. Faults that make an entry
 * merely useless are passed to the caller's warnings and the entry is skipped, while bad paths,
 * bundles or digests end the parse with an error. The path and name checks guard strings that
 * later become file names.
 */
#include "platform/content/CatalogueData.h"

#include <set>

#include <nlohmann/json.hpp>

#include "platform/content/Sha256.h"
#include "platform/json/JsonFields.h"

namespace tromo::platform {

using nlohmann::json;

// Cuts the path at each slash and rejects it at the first segment that is empty, "." or "..". An
// empty path, a leading slash, a backslash or a NUL byte fails before the loop.
bool CatalogueData::isSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    // The bound is <= so that a trailing slash is caught: for "a/" the second round starts at 2,
    // the size, and finds an empty segment. For "a/b" the last round sets start to 4, past the
    // size of 3, and the loop ends.
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, slash - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = slash + 1;
    }
    return true;
}

bool CatalogueData::isSafeName(std::string_view name) {
    // Refusing a leading dot also rules out "." and "..". As a slash is not an accepted character
    // either, a name that passes is a single path segment.
    if (name.empty() || name.size() > 100 || name.front() == '.') return false;
    for (const char c : name) {
        // Spelled-out ranges keep the answer independent of the locale, and bytes of non-ASCII
        // characters fail.
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

Result<CatalogueData> CatalogueData::parse(std::string_view text, std::vector<std::string>* warnings) {
    return parse(text, warnings, true);
}

Result<CatalogueData> CatalogueData::parse(std::string_view text, std::vector<std::string>* warnings,
                                           bool requireDigests) {
    auto parsed = parseDocument(text, "the catalogue");
    if (!parsed.ok()) {
        return parsed.error();
    }
    const json& data = parsed.value();
    if (!data.is_object() || !data.contains("entries") || !data["entries"].is_array()) {
        return Error::badData("not a catalogue (it needs an \"entries\" list)");
    }
    CatalogueData catalogue;
    // Added before the list is read, so that a listed bundle of the same name meets the duplicate
    // check below and entries can refer to it.
    catalogue.bundles.push_back({std::string(kBuiltInBundle), BundleLocation::BuiltIn, {}, 0, {}});
    if (auto bundles = data.find("bundles"); bundles != data.end()) {
        if (!bundles->is_array()) {
            return Error::badData("\"bundles\" must be a list");
        }
        for (const auto& b : *bundles) {
            // The name is read on its own first, so that later errors can say which bundle they
            // concern.
            JsonFields named(b, "a bundle of the catalogue");
            ContentBundle bundle;
            bundle.name = named.text("name");
            if (!named.ok() || !isSafeName(bundle.name)) {
                return Error::badData("a bundle needs a plain name: " + b.dump());
            }
            JsonFields fields(b, "bundle " + bundle.name);
            const std::string location = fields.text("location", "builtin");
            if (location == "remote") {
                bundle.location = BundleLocation::Remote;
                // Without a "file" member the path follows from the name: "intro" gives
                // "bundles/intro.bundle".
                bundle.file = fields.text("file", "bundles/" + bundle.name + ".bundle");
                if (fields.ok() && !isSafeRelativePath(bundle.file))
                    fields.fail("file", "a relative path inside the content folder");
                // Size and hash are optional only to the pack tool (requireDigests false), which fills
                // them in; whatever is there must still be of the right kind.
                bundle.size = fields.integer<std::uint64_t>("size", 0);
                bundle.sha256 = fields.text("sha256");
                if (fields.ok() && !bundle.sha256.empty() && !Sha256::isDigest(bundle.sha256))
                    fields.fail("sha256", "a SHA-256 digest in hexadecimal");
                if (!fields.ok()) {
                    return fields.error();
                }
                // Tests whether "size" is present, not whether it is zero, because a missing
                // member also reads as 0.
                if (requireDigests && (!fields.has("size") || bundle.sha256.empty())) {
                    return Error::badData("remote bundle " + bundle.name + " needs its size and SHA-256");
                }
            } else if (!fields.ok()) {
                return fields.error();
            } else if (location != "builtin") {
                return Error::badData("bundle " + bundle.name + " has an unknown location " + location);
            }
            if (catalogue.bundle(bundle.name)) {
                // Listing the built-in bundle is harmless and adds nothing, but listing it as
                // remote falls through to the error.
                if (bundle.name == kBuiltInBundle && !bundle.isRemote()) continue;
                return Error::badData("bundle " + bundle.name + " is listed twice");
            }
            catalogue.bundles.push_back(std::move(bundle));
        }
    }
    std::set<std::string, std::less<>> keys;
    for (const auto& e : data["entries"]) {
        // An empty key counts as missing and skips the entry. An empty path string passes here and
        // then fails the path check, which rejects the whole catalogue.
        if (!e.is_object() || !e.contains("key") || !e["key"].is_string() ||
            e["key"].get_ref<const std::string&>().empty() || !e.contains("path") || !e["path"].is_string()) {
            if (warnings) warnings->push_back("skipping an entry without key and path: " + e.dump());
            continue;
        }
        ContentEntry entry;
        entry.key = e["key"].get<std::string>();
        entry.path = e["path"].get<std::string>();
        if (!isSafeRelativePath(entry.path)) {
            return Error::badData("entry " + entry.key + " has an unsafe path");
        }
        // A "kind" that is not a string is ignored without a warning, as are labels that are not
        // strings.
        if (auto kind = e.find("kind"); kind != e.end() && kind->is_string())
            entry.kind = kind->get<std::string>();
        if (auto labels = e.find("labels"); labels != e.end() && labels->is_array()) {
            for (const auto& l : *labels) {
                if (l.is_string()) entry.labels.push_back(l.get<std::string>());
            }
        }
        if (auto bundle = e.find("bundle"); bundle != e.end()) {
            // Works only because the bundle list is complete by now. A name it lacks is an error,
            // not a warning.
            if (!bundle->is_string() || !catalogue.bundle(bundle->get<std::string>())) {
                return Error::badData("entry " + entry.key + " names a bundle the catalogue does not list");
            }
            entry.bundle = bundle->get<std::string>();
        }
        // The first entry under a key wins. This comes after the path and bundle checks, so a
        // repeated entry with a bad path still rejects the catalogue.
        if (!keys.insert(entry.key).second) {
            if (warnings) warnings->push_back("skipping a second entry under the key " + entry.key);
            continue;
        }
        catalogue.entries.push_back(std::move(entry));
    }
    return catalogue;
}

// Leaves out what parse() supplies by itself: the built-in bundle, and the "bundle" member of
// entries that belong to it.
std::string CatalogueData::dump() const {
    // Ordered, so that the members read in the order people look for them.
    using ordered = nlohmann::ordered_json;
    ordered bundleList = ordered::array();
    for (const auto& b : bundles) {
        if (b.name == kBuiltInBundle && !b.isRemote()) continue;
        ordered item = {{"name", b.name}, {"location", b.isRemote() ? "remote" : "builtin"}};
        // File, size and hash are written for remote bundles alone; parse() does not read them for
        // built-in ones.
        if (b.isRemote()) {
            item["file"] = b.file;
            item["size"] = b.size;
            item["sha256"] = b.sha256;
        }
        bundleList.push_back(std::move(item));
    }
    ordered entryList = ordered::array();
    for (const auto& e : entries) {
        ordered item = ordered::object();
        item["key"] = e.key;
        item["kind"] = e.kind;
        item["path"] = e.path;
        item["labels"] = e.labels;
        if (e.bundle != kBuiltInBundle) item["bundle"] = e.bundle;
        entryList.push_back(std::move(item));
    }
    ordered out = ordered::object();
    out["entries"] = std::move(entryList);
    out["bundles"] = std::move(bundleList);
    return out.dump(2) + "\n";
}

// Returns a pointer into the bundles vector, good until that vector changes, or null when no
// bundle has the name.
const ContentBundle* CatalogueData::bundle(std::string_view name) const {
    for (const auto& b : bundles) {
        if (b.name == name) return &b;
    }
    return nullptr;
}

} // namespace tromo::platform
