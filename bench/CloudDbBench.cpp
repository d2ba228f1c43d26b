// The cloud database client's per-read work: turning a reply into documents, and the comparison a
// listener makes on every poll to tell whether anything changed.

#include "platform/clouddb/CloudDocument.h"

#include <benchmark/benchmark.h>

using namespace tromo::platform;
using nlohmann::json;

namespace {

// A reply page of `count` event-like documents: texts, a timestamp pair, an array and a number each.
json replyOf(int count) {
    json documents = json::array();
    for (int i = 0; i < count; ++i) {
        CloudDocument d;
        d.id = "event-" + std::to_string(i);
        d.fields.set("title", CloudValue::string("Spring Showdown " + std::to_string(i)));
        d.fields.set("type", CloudValue::string(i % 2 ? "AR" : "Home Menu"));
        d.fields.set("start", CloudValue::timestamp(*parseCloudTime("2024-03-01T00:00:00Z")));
        d.fields.set("end", CloudValue::timestamp(*parseCloudTime("2099-06-30T23:59:59.5Z")));
        d.fields.set("players", CloudValue::array(
                                    {CloudValue::string("Tomas Reyes"), CloudValue::string("Kofi Mensah")}));
        d.fields.set("interval", CloudValue::integer(300));
        documents.push_back(encodeRestDocument(d, "projects/tromo-dev/databases/(default)/documents/Events"));
    }
    return {{"documents", documents}};
}

CloudSnapshot decode(const std::string& body) {
    const json reply = json::parse(body);
    CloudSnapshot snapshot;
    std::vector<std::string> problems;
    for (const auto& rest : reply["documents"]) {
        if (auto d = decodeRestDocument(rest, problems))
            snapshot.documents.push_back(std::move(*d));
    }
    return snapshot;
}

void DecodeReply(benchmark::State& state) {
    const std::string body = replyOf(static_cast<int>(state.range(0))).dump();
    for (auto _ : state)
        benchmark::DoNotOptimize(decode(body));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(body.size()));
}
BENCHMARK(DecodeReply)->Arg(300)->Arg(2000)->Unit(benchmark::kMicrosecond);

// An unchanged collection: the listener's usual case, every poll.
void CompareUnchangedSnapshots(benchmark::State& state) {
    const std::string body = replyOf(static_cast<int>(state.range(0))).dump();
    const CloudSnapshot a = decode(body), b = decode(body);
    for (auto _ : state)
        benchmark::DoNotOptimize(a == b);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(CompareUnchangedSnapshots)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {
// The JSON parse alone, to tell the parser's share of DecodeReply from the client's.
void ParseReplyOnly(benchmark::State& state) {
    const std::string body = replyOf(static_cast<int>(state.range(0))).dump();
    for (auto _ : state)
        benchmark::DoNotOptimize(json::parse(body));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ParseReplyOnly)->Arg(2000)->Unit(benchmark::kMicrosecond);
} // namespace
