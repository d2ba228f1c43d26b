#pragma once

#include "platform/clouddb/CloudDocument.h"
#include "platform/engine/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace tromo::platform {

// One page of a collection read, as the database's REST interface replies:
// {"documents": [ ... ], "nextPageToken": "..."}. Both members may be absent.
struct CloudPage {
    std::vector<CloudDocument> documents;
    std::string nextPageToken; // empty on the last page

    // A body that is not such an object, or whose members are of the wrong kind, is a BadData error;
    // a broken document or field is only left out, with a line in `problems`.
    static Result<CloudPage> parse(std::string_view body, std::vector<std::string>& problems);
};

// What the database says about a failed request, from its error reply
// ({"error": {"code": 404, "status": "NOT_FOUND", "message": "..."}}): "HTTP 404 NOT_FOUND: ...".
// Only the HTTP status when the body says nothing usable, such as members of the wrong kind.
std::string describeCloudError(int status, std::string_view body);

} // namespace tromo::platform
