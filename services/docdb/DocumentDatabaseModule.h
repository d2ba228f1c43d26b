#pragma once

#include "platform/clouddb/CloudDocument.h"
#include "services/devstack/DevstackModule.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tromo::devstack {

// The cloud document database stood in for: the read-only part of its REST interface that the app
// uses, over documents kept in SQLite (docdb.sqlite3 in the data folder; in memory without one).
//
//   GET /docdb/v1/projects/{project}/databases/(default)/documents/{collection}?pageSize=N&pageToken=T
//   GET /docdb/v1/projects/{project}/databases/(default)/documents/{collection}/{id}
//
// Collections are seeded once from `{seedDir}/docdb/{collection}.json` ({"documents": {"id": {fields}}},
// the fields in plain JSON as CloudValue::fromPlainJson reads them). Writes are not offered over HTTP;
// tests and tools write through setDocument. Requests from anywhere but loopback are refused.
class DocumentDatabaseModule final : public DevstackModule {
public:
    struct Options {
        std::string projectId = "tromo-dev";
        std::filesystem::path seedDir = defaultSeedDir();
        int maxPageSize = 300;
    };
    static std::filesystem::path defaultSeedDir();

    DocumentDatabaseModule();
    explicit DocumentDatabaseModule(Options options);
    ~DocumentDatabaseModule() override;

    std::string name() const override { return "docdb"; }
    void mount(httplib::Server& server, const DevstackContext& context) override;
    // cloudDbProjectId and cloudDbEndpoint.
    void writeSettings(nlohmann::json& settings, const DevstackContext& context) const override;

    // Direct access to the store, safe from any thread; mount opens the store first.
    void setDocument(const std::string& collection, const std::string& id, const platform::CloudMap& fields);
    bool removeDocument(const std::string& collection, const std::string& id);
    std::optional<platform::CloudDocument> document(const std::string& collection,
                                                    const std::string& id) const;
    std::vector<std::string> collections() const;

    struct Store;

private:
    Options options_;
    std::unique_ptr<Store> store_;
};

} // namespace tromo::devstack
