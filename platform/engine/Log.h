#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tromo::platform {

enum class LogLevel { Info, Warning, Error };

// The platform log: plain lines, one per call. Front ends route them to stderr; tests capture them.
// Secrets (tokens, the Authorization value) must never be passed here.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void info(std::string_view line) { write(LogLevel::Info, line); }
    static void warning(std::string_view line) { write(LogLevel::Warning, line); }
    static void error(std::string_view line) { write(LogLevel::Error, line); }
    static void write(LogLevel level, std::string_view line);

    // Replaces the sink and returns the previous one; an empty sink restores the stderr default.
    static Sink setSink(Sink sink);
};

} // namespace tromo::platform
