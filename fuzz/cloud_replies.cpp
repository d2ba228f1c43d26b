// Replies of the document database: pages of documents, error replies and typed values. Reading never
// throws, and a value written in the database's form reads back as the same value.
#include "fuzz/FuzzCheck.h"
#include "platform/clouddb/CloudPage.h"
#include "platform/json/JsonFields.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tromo::platform;
    using tromo::fuzz::check;
    const std::string_view text = tromo::fuzz::textOf(data, size);
    std::vector<std::string> problems;
    if (const auto page = CloudPage::parse(text, problems); page.ok()) {
        for (const CloudDocument& document : page.value().documents) {
            const nlohmann::json rest =
                encodeRestDocument(document, "projects/p/databases/(default)/documents/c");
            std::vector<std::string> again;
            const auto decoded = decodeRestDocument(rest, again);
            check(decoded && *decoded == document, "a document reads back the same");
        }
    }
    check(describeCloudError(404, text).starts_with("HTTP 404"), "an error reply names its status");
    const auto parsed = parseDocument(text, "a value");
    if (!parsed.ok())
        return 0;
    if (const auto value = decodeRestValue(parsed.value(), problems, "v")) {
        const auto again = decodeRestValue(encodeRestValue(*value), problems, "v");
        check(again && *again == *value, "a value reads back the same");
        value->toText();
    }
    CloudValue::fromPlainJson(parsed.value(), &problems).toPlainJson();
    return 0;
}
