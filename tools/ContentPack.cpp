/*
 * Packs the remote bundles of a content directory into archives and keeps the sizes and digests in
 * the catalogue in step with them. The catalogue is parsed and checked against the disk first;
 * then each remote bundle is packed into a side file and compared with the archive in place. Write
 * mode moves a differing archive into place and rewrites the catalogue last, when the digests of
 * all remote bundles are known; otherwise differences are only reported.
 */
#include "tools/ContentPack.h"

#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "platform/engine/Files.h"
#include "platform/content/BundleArchive.h"
#include "platform/content/CatalogueData.h"
#include "platform/content/Sha256.h"

namespace tromo::tools {

using platform::BundleArchive;
using platform::CatalogueData;
using platform::Sha256;
using platform::readFile;

namespace {

bool writeFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::path temporary = file;
    temporary += ".part";
    {
        // The block closes the stream before the rename, which then swaps the complete text in at
        // once. The flush is tested because a write error may show only there.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    return !ec;
}

} // namespace

bool buildContentPack(const std::filesystem::path& contentDir, PackMode mode, std::string& report) {
    std::ostringstream out;
    bool upToDate = true;
    // Each return below goes through this, so the caller gets the report on failure too.
    auto finish = [&](bool ok) {
        report = out.str();
        return ok;
    };
    const auto catalogueFile = contentDir / "catalog.json";
    const auto text = readFile(catalogueFile);
    if (!text) {
        out << "cannot read " << catalogueFile.string() << "\n";
        return finish(false);
    }
    std::vector<std::string> warnings;
    auto data = CatalogueData::parse(*text, &warnings, false);
    if (!data) {
        out << catalogueFile.string() << ": " << data.error().message << "\n";
        return finish(false);
    }
    // Problems are gathered and not returned at the first one, so a single run lists them
    // together. A parser warning is as fatal as a missing file.
    bool broken = false;
    for (const auto& w : warnings) {
        out << catalogueFile.string() << ": " << w << "\n";
        broken = true;
    }
    for (const auto& e : data->entries) {
        if (!std::filesystem::is_regular_file(contentDir / e.path)) {
            out << "entry " << e.key << ": " << e.path << " is missing\n";
            broken = true;
        }
    }
    if (broken) return finish(false);

    // Only what the digests say counts: the catalogue's layout is left as people wrote it unless a
    // digest has to change.
    bool digestsCurrent = true;
    for (auto& bundle : data->bundles) {
        if (!bundle.isRemote()) continue;
        std::vector<std::pair<std::string, std::filesystem::path>> files;
        // Entries may share a path; two keys for one file still put it into the archive once.
        std::set<std::string> packed;
        for (const auto& e : data->entries) {
            if (e.bundle == bundle.name && packed.insert(e.path).second)
                files.emplace_back(e.path, contentDir / e.path);
        }
        // The archive is built anew in either mode, since comparing its hash with the one in place
        // is how a change is found.
        const auto target = contentDir / bundle.file;
        std::filesystem::path fresh = target;
        fresh += ".new";
        std::error_code ec;
        std::filesystem::create_directories(target.parent_path(), ec);
        if (std::string error; !BundleArchive::write(fresh, files, error)) {
            out << "bundle " << bundle.name << ": " << error << "\n";
            return finish(false);
        }
        const auto hash = Sha256::ofFile(fresh);
        const auto size = std::filesystem::file_size(fresh, ec);
        const auto existing = Sha256::ofFile(target);
        // With no archive in place there is no hash, which counts as out of date.
        const bool archiveCurrent = existing && existing == hash;
        const bool recorded = bundle.size == size && bundle.sha256 == *hash;
        if (!archiveCurrent || !recorded) {
            out << "bundle " << bundle.name << " (" << files.size() << " files, " << size << " bytes) "
                << (mode == PackMode::Write ? "written to " : "is out of date: ") << bundle.file << "\n";
        }
        // Archive and record are judged apart: if only the record is stale, the archive stays and
        // the catalogue alone is rewritten.
        digestsCurrent = digestsCurrent && recorded;
        upToDate = upToDate && archiveCurrent && recorded;
        if (mode == PackMode::Write && !archiveCurrent) {
            std::filesystem::rename(fresh, target, ec);
            if (ec) {
                out << "cannot write " << target.string() << ": " << ec.message() << "\n";
                std::filesystem::remove(fresh, ec);
                return finish(false);
            }
        }
        // After a rename there is nothing left to delete; otherwise this clears the side file.
        std::filesystem::remove(fresh, ec);
        // Changes the catalogue in memory only; write mode saves it after the loop.
        bundle.size = size;
        bundle.sha256 = *hash;
    }
    if (mode == PackMode::Write && !digestsCurrent) {
        if (!writeFile(catalogueFile, data->dump())) {
            out << "cannot write " << catalogueFile.string() << "\n";
            return finish(false);
        }
        out << "updated catalog.json\n";
    }
    if (upToDate) out << "the content pack is up to date\n";
    // Write mode has repaired what it found and succeeds; the other mode fails if anything was out
    // of date.
    return finish(mode == PackMode::Write || upToDate);
}

} // namespace tromo::tools
