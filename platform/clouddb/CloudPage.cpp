/*
 * Turns reply bodies of the database into C++ data: a page of documents, or one line describing a
 * failed request. Both functions parse the body, require a JSON object and read its members
 * through JsonFields. A page passes its documents on to decodeRestDocument one by one, collecting
 * problem lines in the caller's list, while the error line falls back to the bare HTTP status.
 */
#include "platform/clouddb/CloudPage.h"

#include "platform/json/JsonFields.h"

namespace tromo::platform {

Result<CloudPage> CloudPage::parse(std::string_view body, std::vector<std::string>& problems) {
    auto parsed = parseDocument(body, "the reply");
    // Only malformed JSON goes on to the BadData message below; an error of another type reaches
    // the caller unchanged.
    if (!parsed.ok() && parsed.error().type != kMalformedDocument)
        return parsed.error();
    if (!parsed.ok() || !parsed.value().is_object())
        return Error::of(Error::Kind::BadData, "the reply is not a JSON object");
    JsonFields fields(parsed.value(), "the reply");
    CloudPage page;
    if (fields.has("documents")) {
        const nlohmann::json* documents = fields.array("documents");
        if (!documents)
            return Error::of(Error::Kind::BadData, "the reply's documents are not a list");
        for (const auto& rest : *documents) {
            if (auto document = decodeRestDocument(rest, problems))
                page.documents.push_back(std::move(*document));
        }
    }
    // The token is read before ok() is asked, so one of the wrong kind fails the page instead of
    // passing for the last page.
    page.nextPageToken = fields.text("nextPageToken");
    if (!fields.ok())
        return fields.error();
    return page;
}

std::string describeCloudError(int status, std::string_view body) {
    std::string line = "HTTP " + std::to_string(status);
    auto parsed = parseDocument(body, "the database's error reply");
    if (!parsed.ok() || !parsed.value().is_object())
        return line;
    JsonFields reply(parsed.value(), "the database's error reply");
    const nlohmann::json* error = reply.object("error");
    if (!error)
        return line;
    JsonFields fields(*error, "the database's error reply");
    const std::string statusText = fields.text("status");
    const std::string message = fields.text("message");
    // A reply with members of the wrong kind says nothing usable.
    if (!fields.ok() || (statusText.empty() && message.empty()))
        return line;
    return line + " " + statusText + (message.empty() ? "" : ": " + message);
}

} // namespace tromo::platform
