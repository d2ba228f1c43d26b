/*
 * Passes each log line to one replaceable sink, shared by the whole process and writing to stderr
 * by default.
 */
#include "platform/engine/Log.h"

#include <cstdio>

namespace tromo::platform {
namespace {

void writeToStderr(LogLevel level, std::string_view line) {
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    // A string_view need not end in a null character, so its length is passed along.
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
}

Log::Sink& currentSink() {
    static Log::Sink sink = writeToStderr;
    return sink;
}

} // namespace

void Log::write(LogLevel level, std::string_view line) { currentSink()(level, line); }

Log::Sink Log::setSink(Sink sink) {
    Sink previous = std::move(currentSink());
    currentSink() = sink ? std::move(sink) : Sink(writeToStderr);
    return previous;
}

} // namespace tromo::platform
