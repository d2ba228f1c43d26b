#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/ContentPack.h"

namespace tromo::testing {

// A content folder of a test's own, removed afterwards: the project's content pack or an empty one, to
// which a test adds entries (built-in or in remote bundles) before the pack tool brings it up to date.
class TempContentPack {
public:
    explicit TempContentPack(bool copyProjectContent = false) {
        static std::atomic<int> serial{0};
        dir = std::filesystem::temp_directory_path() /
              ("tromo-pack-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::remove_all(dir);
        if (copyProjectContent) {
            std::filesystem::copy(TROMO_CONTENT_DIR, dir, std::filesystem::copy_options::recursive);
        } else {
            std::filesystem::create_directories(dir);
            write("catalog.json", R"({"entries": []})");
        }
    }
    ~TempContentPack() { std::filesystem::remove_all(dir); }
    TempContentPack(const TempContentPack&) = delete;
    TempContentPack& operator=(const TempContentPack&) = delete;

    void write(const std::string& relative, const std::string& bytes) const {
        std::filesystem::create_directories((dir / relative).parent_path());
        std::ofstream(dir / relative, std::ios::binary) << bytes;
    }
    std::string read(const std::string& relative) const { return readFile(dir / relative); }
    static std::string readFile(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Adds an entry with its file; a bundle other than "builtin" is declared remote when it is new.
    void add(const std::string& key, const std::string& path, const std::string& bytes,
             std::vector<std::string> labels = {}, const std::string& bundle = "builtin") {
        write(path, bytes);
        auto catalogue = nlohmann::ordered_json::parse(read("catalog.json"));
        catalogue["entries"].push_back(
            {{"key", key}, {"kind", "text"}, {"path", path}, {"labels", labels}, {"bundle", bundle}});
        if (bundle != "builtin") {
            if (!catalogue.contains("bundles")) catalogue["bundles"] = nlohmann::ordered_json::array();
            bool known = false;
            for (const auto& b : catalogue["bundles"]) known = known || b["name"] == bundle;
            if (!known) catalogue["bundles"].push_back({{"name", bundle}, {"location", "remote"}});
        }
        write("catalog.json", catalogue.dump(2));
    }

    // Runs the pack tool over the folder, as a developer would after changing its content.
    void pack() const {
        std::string report;
        ASSERT_TRUE(tools::buildContentPack(dir, tools::PackMode::Write, report)) << report;
    }

    std::filesystem::path dir;
};

} // namespace tromo::testing
