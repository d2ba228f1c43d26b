/*
 * Checks when hasAnimViewerAccess lets an account see the viewer, using hand-built snapshots of
 * the features collection. A table varies the address entries of the expected document, and two
 * further checks cover a document with another id and an account without an address.
 */
#include "settings/AnimViewerAccess.h"

#include "platform/clouddb/CloudValue.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tromo {
namespace {

using namespace platform;
using nlohmann::json;

// Wraps the entries in a snapshot with one document; the id can be changed to show that it
// matters.
CloudSnapshot features(const json& emails, const std::string& id = "Anim Viewer") {
    CloudSnapshot snapshot;
    snapshot.collection = "features";
    CloudDocument document;
    document.id = id;
    // The outer object is always a map, so the dereference holds even when a case passes Emails
    // that are not a list.
    document.fields = *CloudValue::fromPlainJson(json{{"Emails", emails}}).asMap();
    snapshot.documents.push_back(std::move(document));
    return snapshot;
}

TEST(AnimViewerAccess, VerdictsFollowTheAccountsOwnEntriesInOrder) {
    const std::string me = "viewer@example.org";
    struct Case {
        const char* what;
        json emails;
        bool shown;
    };
    // The last entry with the account's exact address decides: plain then disabled gives false,
    // disabled then plain gives true. Malformed data denies access.
    const Case cases[] = {
        {"listed without disabled", json::array({{{"address", me}}}), true},
        {"listed, disabled false", json::array({{{"address", me}, {"disabled", false}}}), true},
        {"listed, disabled true", json::array({{{"address", me}, {"disabled", true}}}), false},
        {"another letter case", json::array({{{"address", "Viewer@example.org"}}}), false},
        {"only other addresses", json::array({{{"address", "other@example.org"}}}), false},
        {"a later entry overrides", json::array({{{"address", me}}, {{"address", me}, {"disabled", true}}}),
         false},
        {"a later entry grants again",
         json::array({{{"address", me}, {"disabled", true}}, {{"address", me}}}), true},
        {"others after mine change nothing",
         json::array({{{"address", me}}, {{"address", "other@example.org"}, {"disabled", true}}}), true},
        {"an entry without an address", json::array({{{"disabled", false}}}), false},
        {"disabled that is not a boolean", json::array({{{"address", me}, {"disabled", "no"}}}), false},
        {"Emails that is not a list", json{{"address", me}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hasAnimViewerAccess(features(c.emails), me), c.shown);
    }
    EXPECT_FALSE(hasAnimViewerAccess(features(json::array({{{"address", me}}}), "Other Feature"), me));
    // The addresses are equal here, so a bare comparison would grant access.
    EXPECT_FALSE(hasAnimViewerAccess(features(json::array({{{"address", ""}}})), ""))
        << "an account without an address never sees the viewer";
}

} // namespace
} // namespace tromo
