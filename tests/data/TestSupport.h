/*
 * Lets a test read what was logged by swapping the log sink and putting the former one back.
 */
#pragma once

#include "platform/engine/Log.h"
#include <string>
#include <vector>

namespace tromo::testing {

// Collects the log lines written while it lives.
class LogCapture {
  public:
    LogCapture()
        : previous_(platform::Log::setSink(
              [this](platform::LogLevel, std::string_view line) { lines.emplace_back(line); })) {}
    ~LogCapture() { platform::Log::setSink(std::move(previous_)); }
    // The sink holds this object's address, so it must stay in place.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines;

  private:
    platform::Log::Sink previous_;
};

} // namespace tromo::testing
