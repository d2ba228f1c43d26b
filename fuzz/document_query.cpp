// Structured queries of the stand-in database: reading never throws and a refused query says why; an
// accepted one gives documents of the set it ran over, at most its limit, and running it again over what
// it gave changes nothing (a filter keeps what it kept; an order that is a real order is stable).
#include "fuzz/FuzzCheck.h"
#include "services/docdb/DocumentQuery.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using tromo::platform::CloudDocument;

// Values of every kind the service orders, with numbers that doubles and integers cannot both hold.
const std::vector<CloudDocument>& documents() {
    static const std::vector<CloudDocument> set = [] {
        const auto rest = nlohmann::json::parse(R"([
          {"name": "p/documents/Events/a", "fields": {"n": {"integerValue": "9007199254740993"},
            "t": {"stringValue": "Home Menu"}, "l": {"arrayValue": {"values": [{"stringValue": "MVP"}]}}}},
          {"name": "p/documents/Events/b", "fields": {"n": {"doubleValue": 9007199254740992},
            "t": {"stringValue": "AR"}, "s": {"timestampValue": "2030-06-01T12:00:00Z"}}},
          {"name": "p/documents/Events/c", "fields": {"n": {"integerValue": "9007199254740992"},
            "t": {"nullValue": null}, "b": {"booleanValue": true}}},
          {"name": "p/documents/Events/d", "fields": {"n": {"doubleValue": "NaN"},
            "m": {"mapValue": {"fields": {"x": {"integerValue": "1"}}}}}},
          {"name": "p/documents/Events/e", "fields": {"n": {"doubleValue": 0.5}, "t": {"stringValue": ""}}}
        ])");
        std::vector<CloudDocument> out;
        for (const auto& r : rest) {
            std::vector<std::string> problems;
            if (auto d = tromo::platform::decodeRestDocument(r, problems))
                out.push_back(std::move(*d));
        }
        return out;
    }();
    return set;
}

std::vector<std::string> idsOf(const std::vector<CloudDocument>& list) {
    std::vector<std::string> ids;
    for (const auto& d : list)
        ids.push_back(d.id);
    return ids;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tromo::fuzz::check;
    const auto input = nlohmann::json::parse(tromo::fuzz::textOf(data, size), nullptr, false);
    if (input.is_discarded())
        return 0;
    const auto query = tromo::devstack::DocumentQuery::parse(input);
    if (!query) {
        check(!query.error().message.empty(), "a refused query says why");
        return 0;
    }
    const auto& all = documents();
    const auto once = query->run(all);
    check(once.size() <= all.size(), "a query gives no more than it runs over");
    const auto known = idsOf(all);
    for (const auto& id : idsOf(once))
        check(std::find(known.begin(), known.end(), id) != known.end(), "a query gives only its documents");
    if (const auto limit = input.find("limit"); limit != input.end() && limit->is_number_integer())
        check(once.size() <= limit->get<unsigned long long>(), "a query gives at most its limit");
    check(idsOf(query->run(once)) == idsOf(once), "a query run over its own answer keeps it as it is");
    return 0;
}
