#pragma once

#include "platform/clouddb/CloudDocument.h"
#include "services/devstack/DevstackModule.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tromo::devstack {

// The cloud document database stood in for, over documents kept in SQLite (docdb.sqlite3 in the data
// folder; in memory without one). It answers the hosted service's REST forms at the same paths, under
// /docdb/v1/projects/{project}/databases/(default)/documents:
//
//   GET    .../{collection}?pageSize=N&pageToken=T      a page of the collection, in id order
//   GET    .../{collection}/{id}                        one document
//   POST   ...:batchGet   {"documents": [names]}        each document found or missing
//   POST   ...:runQuery   {"structuredQuery": {...}}    field filters, order and limit (DocumentQuery)
//   PATCH  .../{collection}/{id}?updateMask.fieldPaths=F&currentDocument.exists=B   write (or merge)
//   POST   .../{collection}?documentId=ID               create; a new id when none is given
//   DELETE .../{collection}/{id}                        delete
//   POST   ...:commit     {"writes": [{"update": doc, "updateMask": ..., "currentDocument": ...},
//                                     {"delete": name}]}   all writes or none
//
// Reads are open to loopback clients; writes also need "Authorization: Bearer {operator token}", the
// token being in the settings the stand-in writes (cloudDbOperatorToken), so that tools can add events
// and notifications while the app runs. Every failure, an unknown route included, answers with the
// service's JSON error ({"error": {"code", "message", "status"}}). Field masks name top-level fields.
//
// Collections are seeded once from `{seedDir}/docdb/{collection}.json` ({"documents": {"id": {fields}}},
// the fields in plain JSON as CloudValue::fromPlainJson reads them). Requests from anywhere but loopback
// are refused.
class DocumentDatabaseModule final : public DevstackModule {
public:
    struct Options {
        std::string projectId = "tromo-dev";
        std::filesystem::path seedDir = defaultSeedDir();
        int maxPageSize = 300;
        // Empty: a new random token for each run.
        std::string operatorToken;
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
    // One write of a request: a document replaced or merged (fields), or deleted (no fields).
    struct Write {
        std::string collection, id;
        std::optional<platform::CloudMap> fields;
        // Merge only these fields; none replaces the whole document.
        std::optional<std::vector<std::string>> mask;
        // The document must (true) or must not (false) exist beforehand.
        std::optional<bool> exists;
    };
    // The service's error for a write that cannot be made.
    struct WriteError {
        int code;
        std::string status, message;
    };

private:
    Options options_;
    std::unique_ptr<Store> store_;
};

} // namespace tromo::devstack
