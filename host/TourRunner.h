#pragma once

#include "host/AppHost.h"
#include "host/Tour.h"
#include "platform/engine/Operation.h"
#include "platform/headless/TouchScript.h"
#include "platform/net/HttpClient.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tromo::platform {
class GameObject;
}

namespace tromo {

struct TourRunOptions {
    // Screenshots are written here as NN-name.png, NN counting the tour's screenshots from 01.
    std::filesystem::path shotsDir;
    // The devstack's outbox, where confirm-signup finds the codes; empty: the tour cannot confirm.
    std::filesystem::path outbox;
    // {name} in a step's words stands for the value ({dataDir} for the run's data folder); `set` adds more.
    std::map<std::string, std::string> variables;
};

// Carries a tour out on the app's own frame loop: the front end calls beforeFrame() ahead of each frame,
// and the runner takes the current step on (a tap is queued for that frame, a wait looks again) until
// every step has passed or one has failed. Waits count the app's own time, so they mean the same on the
// headless virtual clock and in a window.
class TourRunner {
public:
    enum class State { Running, Passed, Failed };
    // Writes the last frame drawn to the file; empty for a front end that draws nothing.
    using Screenshot = std::function<bool(const std::filesystem::path&)>;

    TourRunner(const Tour& tour, TourRunOptions options, AppHost& host, Screenshot screenshot);
    ~TourRunner();
    TourRunner(const TourRunner&) = delete;
    TourRunner& operator=(const TourRunner&) = delete;

    State beforeFrame();
    State state() const { return state_; }
    // "step N (line L) `source`: why", once failed.
    const std::string& failure() const { return failure_; }
    // Says on the standard error how the tour went, a run that stopped before the tour ended counting as a
    // failure of the step it was at, and gives the program's exit code: 0 when every step passed.
    int report();

private:
    struct Outcome {
        enum class Kind { Done, Pending, Failed } kind;
        std::string why;
        static Outcome done() { return {Kind::Done, {}}; }
        static Outcome pending(std::string why) { return {Kind::Pending, std::move(why)}; }
        static Outcome failed(std::string why) { return {Kind::Failed, std::move(why)}; }
    };

    std::string stepName(const TourStep& step) const;
    Outcome run(const TourStep& step, const std::vector<std::string>& words);
    Outcome tapObject(const std::string& path);
    Outcome tapText(const std::string& text);
    Outcome tapAt(platform::GameObject& target);
    Outcome typeInto(const std::string& path, const std::string& text);
    Outcome back();
    Outcome drag(const std::string& path, float dx, float dy);
    Outcome confirmSignUp(const std::string& email);
    Outcome request(const std::string& method, const std::string& url, const std::string& body,
                    const std::string& header);
    Outcome screenshot(const std::string& name);
    // Whether a file the app wrote is there: `pattern` is a path whose last part may hold * and ?.
    static bool fileWritten(const std::filesystem::path& pattern);
    bool textShown(const std::string& text) const;
    // The texts on the screen, quoted, for a report of what is there instead.
    std::string shownTexts() const;
    bool popupOpen(const std::string& name) const;
    std::string fillIn(const std::string& word) const;
    float elapsed() const;

    const Tour& tour_;
    TourRunOptions options_;
    AppHost& host_;
    Screenshot screenshot_;
    State state_ = State::Running;
    std::string failure_;
    std::size_t next_ = 0;
    // The current step's own progress: when it began, the frames it has taken, what it waits for.
    bool started_ = false;
    float startTime_ = 0;
    int frames_ = 0;
    std::optional<platform::Operation<platform::HttpResponse>> reply_;
    std::unique_ptr<platform::TouchScript> touches_;
    int shots_ = 0;
};

} // namespace tromo
