#pragma once

#include "platform/clouddb/CloudValue.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tromo::platform {

// One document of a collection: its id, its typed fields and when it was last written.
struct CloudDocument {
    std::string id;
    CloudMap fields;
    std::optional<CloudTime> updateTime;

    const CloudValue* get(std::string_view field) const { return fields.find(field); }
    bool contains(std::string_view field) const { return fields.contains(field); }

    // Same id and same fields; the write time does not count, so that rewriting a document with the
    // data it already had is no change.
    friend bool operator==(const CloudDocument& a, const CloudDocument& b) {
        return a.id == b.id && a.fields == b.fields;
    }
};

// A whole collection as read at one moment, its documents in the database's order (by id).
struct CloudSnapshot {
    std::string collection;
    std::vector<CloudDocument> documents;

    const CloudDocument* find(std::string_view id) const {
        for (const auto& d : documents) {
            if (d.id == id)
                return &d;
        }
        return nullptr;
    }
    friend bool operator==(const CloudSnapshot& a, const CloudSnapshot& b) {
        return a.collection == b.collection && a.documents == b.documents;
    }
};

// Reads a document of the REST form ({"name": ".../documents/versions/abc", "fields": {...},
// "updateTime": "..."}). None when it has no usable name; broken fields are left out. Either way each
// problem adds a line.
std::optional<CloudDocument> decodeRestDocument(const nlohmann::json& rest,
                                                std::vector<std::string>& problems);
// The REST form of a document, its name being `collectionName` + "/" + its id.
nlohmann::json encodeRestDocument(const CloudDocument& document, std::string_view collectionName);

// Fills a record's members from a document's fields by kind. A field that is absent or null leaves its
// member as it is; so does a field of the wrong kind, which also adds a problem line such as
// "versions/abc: force: expected boolean, found text". The other fields still load.
class CloudFieldReader {
public:
    CloudFieldReader(const CloudDocument& document, std::string_view collection);

    // Text; a number is taken as its text form, as the JSON mapper does.
    bool text(std::string_view field, std::string& out);
    bool boolean(std::string_view field, bool& out);
    bool timestamp(std::string_view field, CloudTime& out);
    // An array, each element as its text form (CloudValue::toText).
    bool textList(std::string_view field, std::vector<std::string>& out);
    // Any value whose text form reads as a decimal number ("300", 300, 300.5).
    bool number(std::string_view field, double& out);

    const std::vector<std::string>& problems() const { return problems_; }
    // One warning line per problem.
    void logProblems() const;

private:
    const CloudValue* present(std::string_view field) const;
    bool wrongKind(std::string_view field, std::string_view expected, const CloudValue& found);

    const CloudDocument& document_;
    std::string where_;
    std::vector<std::string> problems_;
};

} // namespace tromo::platform
