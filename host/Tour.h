#pragma once

#include "platform/engine/Result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tromo {

// One line of a tour: a verb and its words, as written (variables are filled in when the step runs).
struct TourStep {
    int number = 0;   // 1 for the first step
    std::string file; // the name of the file it was written in: the tour's own, or one it includes
    int line = 0;     // in that file
    std::string verb;
    std::vector<std::string> words;
    std::string source; // the line as written, for the report of a failure
};

// A scripted session of the app, read from a file of one step a line:
//
//   # sign in as the account the devstack made
//   devstack
//   wait-scene Login 60
//   tap-text "LOG IN"
//   type Canvas/LoginForm/EmailInput "{email}"
//   wait-text "Welcome" 10
//   screenshot home
//
// Words are split at spaces; "double quotes" keep spaces, with \" and \\ inside them; 'single quotes'
// keep everything inside as it is. A # starts a comment
// when it begins a line. `camera SOURCE` and `devstack` are about the whole run and are taken before the
// app starts, wherever they stand; `include FILE` takes the lines of another file (named from the folder
// of the file that includes it) in its place, so that tours share a way through the app, such as signing
// up; every other line is a step. A file that starts with [ is a JSON array of the same lines as strings.
struct Tour {
    std::string name; // the file's stem
    std::filesystem::path folder;
    std::vector<TourStep> steps;
    // The camera as --camera names it, with a picture or scenario file taken from beside the tour.
    std::optional<std::string> camera;
    // The tour wants a fresh devstack of its own (unless the run is pointed at one with --settings).
    bool wantsDevstack = false;

    static platform::Result<Tour> load(const std::filesystem::path& file);
    static platform::Result<Tour> parse(std::string_view text, const std::filesystem::path& file);

private:
    platform::Result<bool> addLines(std::string_view text, const std::filesystem::path& file, int depth);
};

} // namespace tromo
