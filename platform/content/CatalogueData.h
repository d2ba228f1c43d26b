#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/content/ContentEntry.h"
#include "platform/engine/Result.h"

namespace tromo::platform {

// The contents of a catalog.json:
//
//   { "entries": [ { "key": "IntroVideo", "kind": "video", "path": "video/intro.json", "labels": ["videos"],
//                    "bundle": "intro" } ],
//     "bundles": [ { "name": "intro", "location": "remote", "file": "bundles/intro.bundle",
//                    "size": 1234, "sha256": "..." } ] }
//
// The built-in bundle exists without being listed; an entry without "bundle" belongs to it.
struct CatalogueData {
    std::vector<ContentBundle> bundles;
    std::vector<ContentEntry> entries;

    // Reads and checks a catalogue. Entries without a key or a path are left out (named in `warnings`);
    // anything that could make the app fetch or read the wrong thing (an unknown bundle, a path that
    // leaves its folder, a remote bundle without size or hash) rejects the whole catalogue.
    static Result<CatalogueData> parse(std::string_view text, std::vector<std::string>* warnings = nullptr);
    // With `requireDigests` false, remote bundles may lack size and hash: the content pack tool reads
    // its input that way before it fills them in.
    static Result<CatalogueData> parse(std::string_view text, std::vector<std::string>* warnings,
                                       bool requireDigests);
    // The catalogue as catalog.json text: two-space indents, a line break at the end, built-in entries
    // without a "bundle" member.
    std::string dump() const;

    const ContentBundle* bundle(std::string_view name) const;

    // A relative path of plain segments: no "..", no root, no backslash.
    static bool isSafeRelativePath(std::string_view path);
    // Letters, digits, ".", "_" and "-", not starting with "."; at most 100 characters.
    static bool isSafeName(std::string_view name);
};

} // namespace tromo::platform
