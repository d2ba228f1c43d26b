#pragma once

#include "platform/clouddb/CloudDocument.h"

#include <string_view>

namespace tromo {

// Whether the account with the e-mail address may open the animation viewer, going by the "features"
// collection: its document "Anim Viewer" lists entries under "Emails", each a map with "address" and,
// optionally, "disabled". An entry whose address equals `email` exactly (letter case counts) grants access,
// unless it is disabled; a later matching entry overrides an earlier one, and entries for other addresses
// change nothing. An empty address never matches.
//   {"Emails": [{"address": "a@x.org"}]}                        a@x.org: true, A@x.org: false
//   {"Emails": [{"address": "a@x.org", "disabled": true}]}      a@x.org: false
//   {"Emails": [{"address": "a@x.org"}, {"address": "a@x.org", "disabled": true}]}   a@x.org: false
bool hasAnimViewerAccess(const platform::CloudSnapshot& features, std::string_view email);

} // namespace tromo
