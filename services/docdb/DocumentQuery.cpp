#include "services/docdb/DocumentQuery.h"

#include <algorithm>
#include <cmath>

namespace tromo::devstack {

using nlohmann::json;
using platform::CloudDocument;
using platform::CloudValue;

namespace {

const char* const kOperators[] = {
    "EQUAL",          "NOT_EQUAL", "LESS_THAN", "LESS_THAN_OR_EQUAL", "GREATER_THAN", "GREATER_THAN_OR_EQUAL",
    "ARRAY_CONTAINS", "IN",        "NOT_IN",    "ARRAY_CONTAINS_ANY"};

// The rank of a kind in the order of values; integers and doubles share one.
int rank(CloudValue::Kind kind) {
    using Kind = CloudValue::Kind;
    switch (kind) {
    case Kind::Null:
        return 0;
    case Kind::Boolean:
        return 1;
    case Kind::Integer:
    case Kind::Double:
        return 2;
    case Kind::Timestamp:
        return 3;
    case Kind::String:
        return 4;
    case Kind::Array:
        return 5;
    case Kind::Map:
        return 6;
    }
    return 7;
}

template <class T> int threeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool contains(const CloudValue& array, const CloudValue& value) {
    const CloudValue::Array* elements = array.asArray();
    return elements && std::any_of(elements->begin(), elements->end(), [&](const CloudValue& e) {
               return DocumentQuery::compare(e, value) == 0;
           });
}

std::optional<std::string> fieldPath(const json& node) {
    if (!node.is_object() || !node.contains("field") || !node["field"].is_object())
        return std::nullopt;
    const auto path = node["field"].find("fieldPath");
    if (path == node["field"].end() || !path->is_string() || path->get<std::string>().empty())
        return std::nullopt;
    return path->get<std::string>();
}

} // namespace

int DocumentQuery::compare(const CloudValue& a, const CloudValue& b) {
    const int ra = rank(a.kind()), rb = rank(b.kind());
    if (ra != rb)
        return threeWay(ra, rb);
    switch (ra) {
    case 0:
        return 0;
    case 1:
        return threeWay(*a.asBoolean(), *b.asBoolean());
    case 2: {
        if (a.asInteger() && b.asInteger())
            return threeWay(*a.asInteger(), *b.asInteger());
        const double x = *a.asDouble(), y = *b.asDouble();
        // NaN comes before every other number, as the service orders it.
        if (std::isnan(x) || std::isnan(y))
            return threeWay(!std::isnan(x), !std::isnan(y));
        return threeWay(x, y);
    }
    case 3:
        return threeWay(*a.asTimestamp(), *b.asTimestamp());
    case 4:
        return threeWay(*a.asString(), *b.asString());
    case 5: {
        const auto &x = *a.asArray(), &y = *b.asArray();
        for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
            if (const int c = compare(x[i], y[i]))
                return c;
        }
        return threeWay(x.size(), y.size());
    }
    default: {
        auto i = a.asMap()->begin(), j = b.asMap()->begin();
        for (; i != a.asMap()->end() && j != b.asMap()->end(); ++i, ++j) {
            if (const int c = threeWay(i->first, j->first))
                return c;
            if (const int c = compare(i->second, j->second))
                return c;
        }
        return threeWay(a.asMap()->size(), b.asMap()->size());
    }
    }
}

std::optional<DocumentQuery> DocumentQuery::parse(const json& query, std::string& error) {
    DocumentQuery result;
    if (!query.is_object()) {
        error = "structuredQuery must be an object";
        return std::nullopt;
    }
    const auto from = query.find("from");
    if (from == query.end() || !from->is_array() || from->size() != 1 || !(*from)[0].is_object() ||
        !(*from)[0].value("collectionId", json()).is_string() || (*from)[0].value("allDescendants", false)) {
        error = "from must name exactly one collection";
        return std::nullopt;
    }
    result.collection_ = (*from)[0]["collectionId"].get<std::string>();

    std::vector<json> filters;
    if (const auto where = query.find("where"); where != query.end()) {
        if (where->contains("fieldFilter")) {
            filters.push_back((*where)["fieldFilter"]);
        } else if (where->contains("compositeFilter")) {
            const json& composite = (*where)["compositeFilter"];
            if (composite.value("op", std::string()) != "AND" ||
                !composite.value("filters", json()).is_array()) {
                error = "only AND joins filters";
                return std::nullopt;
            }
            for (const json& f : composite["filters"]) {
                if (!f.is_object() || !f.contains("fieldFilter")) {
                    error = "only field filters are supported";
                    return std::nullopt;
                }
                filters.push_back(f["fieldFilter"]);
            }
        } else {
            error = "only field filters are supported";
            return std::nullopt;
        }
    }
    for (const json& f : filters) {
        const auto path = fieldPath(f);
        const std::string op = f.is_object() ? f.value("op", std::string()) : std::string();
        if (!path || std::find(std::begin(kOperators), std::end(kOperators), op) == std::end(kOperators) ||
            !f.contains("value")) {
            error = "a field filter needs a field, a known op and a value";
            return std::nullopt;
        }
        std::vector<std::string> problems;
        auto value = platform::decodeRestValue(f["value"], problems, *path);
        if (!value) {
            error = "invalid filter value for " + *path;
            return std::nullopt;
        }
        result.filters_.push_back({*path, op, std::move(*value)});
    }
    if (const auto orderBy = query.find("orderBy"); orderBy != query.end()) {
        if (!orderBy->is_array()) {
            error = "orderBy must be a list";
            return std::nullopt;
        }
        for (const json& o : *orderBy) {
            const auto path = fieldPath(o);
            const std::string direction = o.is_object() ? o.value("direction", std::string("ASCENDING")) : "";
            if (!path || (direction != "ASCENDING" && direction != "DESCENDING")) {
                error = "an order needs a field and a direction";
                return std::nullopt;
            }
            result.orders_.push_back({*path, direction == "DESCENDING"});
        }
    }
    if (const auto limit = query.find("limit"); limit != query.end()) {
        // The REST form sends the limit as a number or wrapped as {"value": n}.
        const json& n = limit->is_object() ? limit->value("value", json()) : *limit;
        if (!n.is_number_integer() || n.get<long long>() < 0) {
            error = "limit must be a non-negative integer";
            return std::nullopt;
        }
        result.limit_ = n.get<long long>();
    }
    return result;
}

bool DocumentQuery::matches(const CloudDocument& document) const {
    for (const Filter& f : filters_) {
        const CloudValue* v = document.get(f.field);
        if (!v)
            return false;
        const int c = compare(*v, f.value);
        const bool sameRank = rank(v->kind()) == rank(f.value.kind());
        bool ok = false;
        if (f.op == "EQUAL")
            ok = c == 0;
        else if (f.op == "NOT_EQUAL")
            ok = c != 0 && !v->isNull();
        else if (f.op == "LESS_THAN")
            ok = sameRank && c < 0;
        else if (f.op == "LESS_THAN_OR_EQUAL")
            ok = sameRank && c <= 0;
        else if (f.op == "GREATER_THAN")
            ok = sameRank && c > 0;
        else if (f.op == "GREATER_THAN_OR_EQUAL")
            ok = sameRank && c >= 0;
        else if (f.op == "ARRAY_CONTAINS")
            ok = contains(*v, f.value);
        else if (f.op == "IN")
            ok = contains(f.value, *v);
        else if (f.op == "NOT_IN")
            ok = !contains(f.value, *v) && !v->isNull();
        else if (f.op == "ARRAY_CONTAINS_ANY") {
            const CloudValue::Array* wanted = f.value.asArray();
            ok = wanted && std::any_of(wanted->begin(), wanted->end(),
                                       [&](const CloudValue& w) { return contains(*v, w); });
        }
        if (!ok)
            return false;
    }
    for (const Order& o : orders_) {
        if (!document.contains(o.field))
            return false;
    }
    return true;
}

std::vector<CloudDocument> DocumentQuery::run(std::vector<CloudDocument> documents) const {
    std::erase_if(documents, [this](const CloudDocument& d) { return !matches(d); });
    std::stable_sort(documents.begin(), documents.end(),
                     [this](const CloudDocument& a, const CloudDocument& b) {
                         for (const Order& o : orders_) {
                             const int c = compare(*a.get(o.field), *b.get(o.field));
                             if (c != 0)
                                 return o.descending ? c > 0 : c < 0;
                         }
                         return false;
                     });
    if (limit_ && static_cast<long long>(documents.size()) > *limit_)
        documents.resize(static_cast<std::size_t>(*limit_));
    return documents;
}

} // namespace tromo::devstack
