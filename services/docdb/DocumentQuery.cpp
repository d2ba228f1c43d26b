/*
 * Checks a structured query given as JSON, keeps it as filters, orders and an optional limit, and
 * applies it to documents already held in memory. parse returns a query or stops at the first
 * error. run drops the documents that matches refuses, sorts the rest and then cuts the result to
 * the limit, in that order. compare underlies filtering, array membership and sorting alike, so a
 * change to it shifts all three.
 */
#include "services/docdb/DocumentQuery.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tromo::devstack {

using nlohmann::json;
using platform::CloudDocument;
using platform::CloudValue;

namespace {

// parse refuses names outside this list, and matches tests for the same spellings. An operator
// added here alone would parse and then match no document, as matches would have no branch for it.
const char* const kOperators[] = {
    "EQUAL",          "NOT_EQUAL", "LESS_THAN", "LESS_THAN_OR_EQUAL", "GREATER_THAN", "GREATER_THAN_OR_EQUAL",
    "ARRAY_CONTAINS", "IN",        "NOT_IN",    "ARRAY_CONTAINS_ANY"};

// The rank of a kind in the order of values; integers and doubles share one.
int rank(CloudValue::Kind kind) {
    using Kind = CloudValue::Kind;
    // compare uses these numbers as its case labels, so the two must change together.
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

// Needs only operator<. Values of which neither is less count as equal, which would include NaN
// against any number, so compare deals with NaN before it passes doubles here.
template <class T> int threeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// When `array` is of another kind the answer is false. Equality is that of compare, so [1, 2]
// contains 2.0.
bool contains(const CloudValue& array, const CloudValue& value) {
    const CloudValue::Array* elements = array.asArray();
    return elements && std::any_of(elements->begin(), elements->end(), [&](const CloudValue& e) {
               return DocumentQuery::compare(e, value) == 0;
           });
}

// The member `key` of `node` when `node` is an object holding it; its kind is for the caller to check.
const json* member(const json& node, const char* key) {
    if (!node.is_object())
        return nullptr;
    // The pointer returned leads into `node`, so it holds only while that JSON lives unchanged.
    const auto it = node.find(key);
    return it == node.end() ? nullptr : &*it;
}

// The text member `key`, `fallback` when it is absent, none when it is there but no text.
std::optional<std::string> textMember(const json& node, const char* key, std::string fallback = {}) {
    // An absent "op" thus reads as the empty string, which parse rejects because it equals no
    // operator name.
    const json* m = member(node, key);
    if (!m)
        return fallback;
    if (!m->is_string())
        return std::nullopt;
    return m->get<std::string>();
}

std::optional<std::string> fieldPath(const json& node) {
    // The presence of "field" is tested first because operator[] on a const JSON object must not
    // be given a missing key.
    if (!node.is_object() || !node.contains("field") || !node["field"].is_object())
        return std::nullopt;
    const auto path = node["field"].find("fieldPath");
    if (path == node["field"].end() || !path->is_string() || path->get<std::string>().empty())
        return std::nullopt;
    return path->get<std::string>();
}

} // namespace

// Negative, zero or positive as `a` sorts before, with or after `b`. Differing ranks settle it
// alone, so true sorts before -5; equal ranks mean the getters below can be dereferenced.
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
        // Two integers are compared without going through double, which cannot tell
        // 9007199254740993 from 9007199254740992.
        if (a.asInteger() && b.asInteger())
            return threeWay(*a.asInteger(), *b.asInteger());
        // The sort needs a consistent order, NaN included: NaN against 5 gives threeWay(false,
        // true), which is -1, and two NaNs give 0.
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
        // The first differing element decides, so [1, 3] comes after [1, 2, 9]; when one array is
        // a prefix of the other, the shorter comes first.
        for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
            if (const int c = compare(x[i], y[i]))
                return c;
        }
        return threeWay(x.size(), y.size());
    }
    default: {
        // Entries are paired in iteration order, key before value: {a: 1, b: 2} sorts before {a:
        // 1, c: 0} because b < c. This relies on both maps iterating their keys in the same order.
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

platform::Result<DocumentQuery> DocumentQuery::parse(const json& query) {
    using platform::Error;
    DocumentQuery result;
    if (!query.is_object())
        return Error::client("structuredQuery must be an object");
    const json* from = member(query, "from");
    // Each step yields null when the one before failed, so the single check below covers a
    // missing, empty or longer list as well as a missing collectionId.
    const json* source = from && from->is_array() && from->size() == 1 ? &(*from)[0] : nullptr;
    const json* collection = source ? member(*source, "collectionId") : nullptr;
    const json* descendants = source ? member(*source, "allDescendants") : nullptr;
    if (!collection || !collection->is_string() || collection->get<std::string>().empty() ||
        (descendants && !(descendants->is_boolean() && !descendants->get<bool>())))
        return Error::client("from must name exactly one collection");
    result.collection_ = collection->get<std::string>();

    // Both forms of "where" end up in this one list, so a single loop checks them. The pointers
    // borrow from `query`; an empty list lets every document through the filters.
    std::vector<const json*> filters;
    if (const json* where = member(query, "where")) {
        if (const json* field = member(*where, "fieldFilter")) {
            filters.push_back(field);
        } else if (const json* composite = member(*where, "compositeFilter")) {
            const json* joined = member(*composite, "filters");
            if (textMember(*composite, "op") != "AND" || !joined || !joined->is_array())
                return Error::client("only AND joins filters");
            for (const json& f : *joined) {
                // A composite nested inside another has no fieldFilter member and is refused here.
                const json* part = member(f, "fieldFilter");
                if (!part)
                    return Error::client("only field filters are supported");
                filters.push_back(part);
            }
        } else {
            return Error::client("only field filters are supported");
        }
    }
    for (const json* f : filters) {
        const auto path = fieldPath(*f);
        const auto op = textMember(*f, "op");
        const json* value = member(*f, "value");
        if (!path || !op ||
            std::find(std::begin(kOperators), std::end(kOperators), *op) == std::end(kOperators) || !value)
            return Error::client("a field filter needs a field, a known op and a value");
        std::vector<std::string> problems;
        auto decoded = platform::decodeRestValue(*value, problems, *path);
        if (!decoded)
            return Error::client("invalid filter value for " + *path);
        result.filters_.push_back({*path, *op, std::move(*decoded)});
    }
    if (const json* orderBy = member(query, "orderBy")) {
        if (!orderBy->is_array())
            return Error::client("orderBy must be a list");
        for (const json& o : *orderBy) {
            const auto path = fieldPath(o);
            // A direction that is no text gives none, which differs from both names and so fails
            // the check below.
            const auto direction = textMember(o, "direction", "ASCENDING");
            if (!path || (direction != "ASCENDING" && direction != "DESCENDING"))
                return Error::client("an order needs a field and a direction");
            result.orders_.push_back({*path, direction == "DESCENDING"});
        }
    }
    if (const json* limit = member(query, "limit")) {
        // The REST form sends the limit as a number or wrapped as {"value": n}.
        const json* n = limit->is_object() ? member(*limit, "value") : limit;
        // The sign is tested only on signed numbers, since a huge unsigned one could turn negative
        // when read as long long. 18446744073709551615 is accepted and becomes LLONG_MAX.
        if (!n || !n->is_number_integer() || (!n->is_number_unsigned() && n->get<long long>() < 0))
            return Error::client("limit must be a non-negative integer");
        // A limit beyond any count is no limit.
        result.limit_ = n->is_number_unsigned() ? static_cast<long long>(std::min<unsigned long long>(
                                                      n->get<unsigned long long>(), LLONG_MAX))
                                                : n->get<long long>();
    }
    return result;
}

bool DocumentQuery::matches(const CloudDocument& document) const {
    for (const Filter& f : filters_) {
        // A document without the field fails every operator, NOT_EQUAL and NOT_IN included.
        const CloudValue* v = document.get(f.field);
        if (!v)
            return false;
        const int c = compare(*v, f.value);
        // Range operators hold only within one rank; otherwise null, which sorts lowest, would
        // pass LESS_THAN 20. NOT_EQUAL does without this, so the text "5" passes NOT_EQUAL 5.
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
            // One shared element is enough: a field [1, 2] passes for the wanted [2, 3]. A filter
            // value that is no array matches nothing.
            const CloudValue::Array* wanted = f.value.asArray();
            ok = wanted && std::any_of(wanted->begin(), wanted->end(),
                                       [&](const CloudValue& w) { return contains(*v, w); });
        }
        if (!ok)
            return false;
    }
    // Documents lacking an order field are left out, which is also what lets run dereference both
    // fields while sorting.
    for (const Order& o : orders_) {
        if (!document.contains(o.field))
            return false;
    }
    return true;
}

std::vector<CloudDocument> DocumentQuery::run(std::vector<CloudDocument> documents) const {
    std::erase_if(documents, [this](const CloudDocument& d) { return !matches(d); });
    // Stable, so documents equal in all orders, or any documents when there are none, keep the
    // sequence they came in.
    std::stable_sort(documents.begin(), documents.end(),
                     [this](const CloudDocument& a, const CloudDocument& b) {
                         // The first order that tells the two apart decides, and later ones only
                         // break ties. With 9 and 5 descending, c is 1 and 9 goes first.
                         for (const Order& o : orders_) {
                             const int c = compare(*a.get(o.field), *b.get(o.field));
                             if (c != 0)
                                 return o.descending ? c > 0 : c < 0;
                         }
                         return false;
                     });
    // Cutting after the sort keeps the first documents in query order. A limit of 0 gives an empty
    // list, and the size test means resize only ever shrinks.
    if (limit_ && static_cast<long long>(documents.size()) > *limit_)
        documents.resize(static_cast<std::size_t>(*limit_));
    return documents;
}

} // namespace tromo::devstack
