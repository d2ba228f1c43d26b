#pragma once

#include "platform/clouddb/CloudDocument.h"
#include "platform/engine/Result.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tromo::devstack {

// The part of a REST structured query ("structuredQuery") that the stand-in answers: one collection,
// field filters (alone or joined by AND), an order by fields and a limit.
//
//   {"from": [{"collectionId": "Events"}],
//    "where": {"fieldFilter": {"field": {"fieldPath": "type"}, "op": "EQUAL", "value": {"stringValue":
//    "AR"}}}, "orderBy": [{"field": {"fieldPath": "start"}, "direction": "DESCENDING"}], "limit": 10}
//
// Operators: EQUAL, NOT_EQUAL, LESS_THAN, LESS_THAN_OR_EQUAL, GREATER_THAN, GREATER_THAN_OR_EQUAL,
// ARRAY_CONTAINS, IN, NOT_IN, ARRAY_CONTAINS_ANY. Values compare as the hosted service orders them:
// null, booleans, numbers (integers and doubles together), timestamps, texts, arrays, maps; a document
// without a filtered or ordered field is left out. Ties keep the order by document id.
class DocumentQuery {
public:
    // A query outside that part, or a member of the wrong kind anywhere in it, is refused with the reason.
    static platform::Result<DocumentQuery> parse(const nlohmann::json& structuredQuery);

    const std::string& collection() const { return collection_; }
    // The documents of the collection (in id order) that the query gives, in its order.
    std::vector<platform::CloudDocument> run(std::vector<platform::CloudDocument> documents) const;

    // -1, 0 or 1 in the service's order of values.
    static int compare(const platform::CloudValue& a, const platform::CloudValue& b);

private:
    struct Filter {
        std::string field;
        std::string op;
        platform::CloudValue value;
    };
    struct Order {
        std::string field;
        bool descending = false;
    };
    bool matches(const platform::CloudDocument& document) const;

    std::string collection_;
    std::vector<Filter> filters_;
    std::vector<Order> orders_;
    std::optional<long long> limit_;
};

} // namespace tromo::devstack
