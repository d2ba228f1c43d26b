/*
 * Plays a tour against the running app, one attempt at a step for each call of beforeFrame. run
 * sends the step to its handler, and the Outcome decides what follows: Done moves to the next
 * step, Pending tries the same step again on the next frame until its limit, and Failed ends the
 * tour. Since handlers are called again and again, they either look at the app afresh or keep
 * their progress in reply_, touches_ and frames_, which start anew with each step. Taps, keys and
 * text go through the engine's input queue, and report turns the final state into an exit code.
 */
#include "host/TourRunner.h"

#include "app/BasePopup.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fnmatch.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

namespace tromo {

using namespace platform;

namespace {

// How long a step that waits for the app waits when the tour does not say, in seconds of app time.
constexpr float kTapWait = 10;
constexpr float kWait = 30;

// The whole word has to be a number: 1.5 and -20 pass, while 10s and an empty word give none.
std::optional<float> number(const std::string& word) {
    float value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size())
        return std::nullopt;
    return value;
}

// Refuses a negative value, which has no meaning as a wait; drag uses number directly, since its
// distances may be negative.
std::optional<float> seconds(const std::string& word) {
    const auto value = number(word);
    return value && *value >= 0 ? value : std::nullopt;
}

// One is the other or holds it: a tap on a label presses the button around it, and a tap on a button
// lands on whatever part of it is on top.
bool related(const GameObject* a, const GameObject* b) {
    // Goes up from a and then from b, so either may be the outer one, and an object is related to
    // itself. Two children of one panel are not related, so one lying over the other counts as
    // covering it.
    for (const GameObject* o = a; o; o = o->parent())
        if (o == b)
            return true;
    for (const GameObject* o = b; o; o = o->parent())
        if (o == a)
            return true;
    return false;
}

// "Popup/Panel/OK", for a report that tells which of the many panels is meant.
std::string pathOf(const GameObject& object) {
    std::string path = object.name();
    for (const GameObject* o = object.parent(); o; o = o->parent())
        path = o->name() + "/" + path;
    return path;
}

// What a label shows as a tour names it: its plain text with its line breaks as spaces, so that a tour
// need not know where a layout breaks the lines.
std::string shownText(const Text& label) {
    std::string text = label.plainText();
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// True when some part of the rectangle lies inside the screen; one that merely touches an edge is
// outside. A rectangle of no size works as a point, which is how tapAt uses it.
bool onScreen(const Rect& r) {
    return r.x + r.width > 0 && r.y + r.height > 0 && r.x < static_cast<float>(Screen::width()) &&
           r.y < static_cast<float>(Screen::height());
}

} // namespace

TourRunner::TourRunner(const Tour& tour, TourRunOptions options, AppHost& host, Screenshot screenshot)
    : tour_(tour), options_(std::move(options)), host_(host), screenshot_(std::move(screenshot)) {}

TourRunner::~TourRunner() = default;

// Measured on the app's own unscaled clock from the first attempt at the step, so limits follow
// the virtual clock and not the speed of the machine.
float TourRunner::elapsed() const {
    return host_.engine().clock().unscaledTime - startTime_;
}

// A brace that does not open a known variable is kept, and the search goes on from the next
// character, so JSON bodies survive. In {"to":"{email}"} the first brace matches no variable and
// is copied; {email} further in is then replaced. The inserted value is not searched again.
std::string TourRunner::fillIn(const std::string& word) const {
    std::string out;
    for (std::size_t i = 0; i < word.size();) {
        const std::size_t close = word[i] == '{' ? word.find('}', i) : std::string::npos;
        if (close != std::string::npos) {
            const auto found = options_.variables.find(word.substr(i + 1, close - i - 1));
            if (found != options_.variables.end()) {
                out += found->second;
                i = close + 1;
                continue;
            }
        }
        out += word[i++];
    }
    return out;
}

// Meant to be called before a frame is run, for as long as it returns Running. Passed and Failed
// are final: later calls return them without touching the app.
TourRunner::State TourRunner::beforeFrame() {
    if (state_ != State::Running)
        return state_;
    if (next_ >= tour_.steps.size())
        return state_ = State::Passed;
    const TourStep& step = tour_.steps[next_];
    if (!started_) {
        // The clock and the frame count start at the first attempt, not when the step before
        // ended, so each step has its full limit.
        started_ = true;
        startTime_ = host_.engine().clock().unscaledTime;
        frames_ = 0;
        Log::info("tour: step " + std::to_string(step.number) + ": " + step.source);
    } else {
        // The barcode decoder and the network work in real time beside the virtual clock: a frame spent
        // waiting gives them a moment.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Filled in as the step runs and not when the tour is read, so that a value stored by an
    // earlier set counts.
    std::vector<std::string> words;
    for (const std::string& w : step.words)
        words.push_back(fillIn(w));
    const Outcome outcome = run(step, words);
    // Raised after the attempt, so a handler sees 0 on its first call; back counts its frames by
    // this.
    ++frames_;
    if (outcome.kind == Outcome::Kind::Done) {
        started_ = false;
        // A reply or a touch script left over would make the next http or drag step take it for
        // its own and finish without doing anything.
        reply_.reset();
        touches_.reset();
        ++next_;
        if (next_ >= tour_.steps.size())
            state_ = State::Passed;
        return State::Running; // the frame that carries this step's input still has to run
    }
    if (outcome.kind == Outcome::Kind::Pending) {
        // Steps that wait take their limit from their last word when it is a number of seconds.
        const bool waits = step.verb.starts_with("wait-") || step.verb.starts_with("tap") ||
                           step.verb == "type" || step.verb == "confirm-signup" || step.verb == "http" ||
                           step.verb == "drag";
        // Taps and type get 10 seconds, the other waiting steps 30. Steps outside this group, such
        // as wait and back, may stay pending without a limit because they end by themselves.
        float limit = step.verb.starts_with("tap") || step.verb == "type" ? kTapWait : kWait;
        // wait-scene Login 60 waits up to 60 seconds. type is left out on purpose: its second word
        // is the text to enter, even when that is a number.
        if ((step.verb.starts_with("wait-") || step.verb.starts_with("tap")) && words.size() == 2)
            limit = seconds(words[1]).value_or(limit);
        // Reaching the limit exactly still leaves one more attempt; the step fails once the time
        // is past it.
        if (!waits || elapsed() <= limit)
            return State::Running;
        // The reason comes from the latest attempt, so the report tells what stood in the way at
        // the end.
        failure_ = stepName(step) + ": " + outcome.why + " (after " +
                   std::to_string(static_cast<int>(limit)) + " s)";
        return state_ = State::Failed;
    }
    failure_ = stepName(step) + ": " + outcome.why;
    return state_ = State::Failed;
}

std::string TourRunner::stepName(const TourStep& step) const {
    return "step " + std::to_string(step.number) + " (" + step.file + " line " + std::to_string(step.line) +
           ") `" + step.source + "`";
}

int TourRunner::report() {
    // The run ended from outside, by a closed window for instance, and that counts as a failure.
    // next_ still names a step here, because beforeFrame sets Passed together with finishing the
    // last one.
    if (state_ == State::Running)
        failure_ = stepName(tour_.steps[next_]) + ": the app stopped before the step was done";
    if (state_ == State::Passed) {
        std::fprintf(stderr, "tour %s: all %zu steps passed\n", tour_.name.c_str(), tour_.steps.size());
        return 0;
    }
    std::fprintf(stderr, "tour %s: FAILED at %s\n", tour_.name.c_str(), failure_.c_str());
    return 1;
}

// Called on every frame the step takes, with the same step each time. The comparisons use the
// whole verb, so their order does not matter.
TourRunner::Outcome TourRunner::run(const TourStep& step, const std::vector<std::string>& words) {
    const std::string& verb = step.verb;
    const std::string first = words.empty() ? std::string() : words[0];
    // A limit that is no number fails at once, before anything is tapped, instead of falling back
    // to the default.
    if ((verb.starts_with("wait-") || verb.starts_with("tap")) && words.size() == 2 && !seconds(words[1]))
        return Outcome::failed("not a number of seconds: " + words[1]);
    if (verb == "tap")
        return tapObject(first);
    if (verb == "tap-text")
        return tapText(first);
    if (verb == "type")
        return typeInto(first, words[1]);
    if (verb == "back")
        return back();
    if (verb == "drag") {
        const auto dx = number(words[1]), dy = number(words[2]);
        if (!dx || !dy)
            return Outcome::failed("not a distance in pixels: " + (dx ? words[2] : words[1]));
        return drag(first, *dx, *dy);
    }
    if (verb == "wait") {
        const auto limit = seconds(first);
        if (!limit)
            return Outcome::failed("not a number of seconds: " + first);
        // No reason is given because this step has no limit that could report one. wait 0 is done
        // on its first attempt.
        return elapsed() >= *limit ? Outcome::done() : Outcome::pending({});
    }
    const std::string scene =
        host_.engine().activeScene() ? host_.engine().activeScene()->name() : std::string();
    // Lets one condition serve both forms of a step: when it does not hold, a wait- verb tries
    // again on the next frame and an expect- verb fails on the spot.
    const auto check = [&](bool holds, std::string why) {
        if (holds)
            return Outcome::done();
        return verb.starts_with("wait-") ? Outcome::pending(std::move(why)) : Outcome::failed(std::move(why));
    };
    if (verb == "wait-scene" || verb == "expect-scene")
        return check(scene == first, "the scene is \"" + scene + "\"");
    if (verb == "wait-text" || verb == "expect-text")
        return check(textShown(first), "no text \"" + first + "\" is shown (scene \"" + scene +
                                           "\"; shown: " + shownTexts() + ")");
    // Also done when the text was never there, so a tour should first wait for the text to appear
    // if it matters that it did.
    if (verb == "wait-gone")
        return check(!textShown(first), "the text \"" + first + "\" is still shown");
    if (verb == "wait-object" || verb == "wait-no-object") {
        GameObject* object = host_.engine().Find(first);
        // An object that exists but is switched off, itself or through a parent, counts as not
        // shown. Unlike the text checks, this does not look at where the object is.
        const bool shown = object && object->activeInHierarchy();
        return verb == "wait-object" ? check(shown, "no object " + first + " is shown")
                                     : check(!shown, "the object " + first + " is still shown");
    }
    if (verb == "wait-file")
        return check(fileWritten(first), "no file matches " + first);
    if (verb == "wait-popup" || verb == "expect-popup")
        return check(popupOpen(first), "no popup " + first + " is open (scene \"" + scene + "\")");
    if (verb == "expect-no-popup") {
        const auto open = host_.engine().FindObjectsOfType<BasePopup>();
        // The reason is built before check looks at the condition, so the empty case must not
        // reach front().
        return check(open.empty(), open.empty()
                                       ? std::string()
                                       : "the popup " + open.front()->gameObject().name() + " is open");
    }
    if (verb == "screenshot")
        return screenshot(first);
    if (verb == "confirm-signup")
        return confirmSignUp(first);
    if (verb == "http")
        return request(first, words[1], words.size() > 2 ? words[2] : std::string(),
                       words.size() > 3 ? words[3] : std::string());
    if (verb == "set") {
        // Replaces a value of the same name, one given with the options too. The new value has
        // already been filled in, so set who "{email}" stores the address and not the placeholder.
        options_.variables[first] = words[1];
        return Outcome::done();
    }
    // Reached only by a verb that the table in Tour accepts and nothing above handles; a new verb
    // has to be added in both places.
    return Outcome::failed("no such step");
}

// Presses the middle of the target only if a finger there would reach it. Apart from a target
// without a RectTransform, each obstacle gives Pending, so a tap waits for a page to slide in, a
// popup to go away or a button to be enabled.
TourRunner::Outcome TourRunner::tapAt(GameObject& target) {
    RectTransform* rect = target.rectTransform();
    if (!rect)
        return Outcome::failed(target.name() + " is not on the screen's canvas");
    if (!EventSystem::current())
        return Outcome::pending("nothing takes taps yet");
    const Rect area = screenRect(*rect);
    const Vector2 spot = area.center();
    if (!area.contains(spot) || !onScreen({spot.x, spot.y, 0, 0}))
        return Outcome::pending(target.name() + " is off the screen");
    const auto hits = EventSystem::current()->RaycastAll(spot);
    if (hits.empty())
        return Outcome::pending(target.name() + " does not take taps");
    // The first hit is taken as the topmost. It may be a label inside the target or a button
    // around it; an unrelated object means that the tap would land elsewhere.
    GameObject* top = hits.front().gameObject;
    if (!related(top, &target))
        return Outcome::pending(pathOf(target) + " is covered by " + pathOf(*top));
    // Looks at the control on or around the hit, since a disabled button would swallow the press
    // and the step would pass without effect. A hit without such a control is let through.
    if (auto* control = top->GetComponentInParent<Selectable>(); control && !control->interactable)
        return Outcome::pending(control->gameObject().name() + " cannot be pressed now");
    // Both halves of the tap are queued before the same frame, at the same spot and with the same
    // pointer, so nothing can move between them.
    host_.engine().input().queuePointer({0, spot, PointerPhase::Down});
    host_.engine().input().queuePointer({0, spot, PointerPhase::Up});
    return Outcome::done();
}

TourRunner::Outcome TourRunner::tapObject(const std::string& path) {
    GameObject* target = host_.engine().Find(path);
    if (!target || !target->activeInHierarchy())
        return Outcome::pending("no object " + path + " is shown");
    return tapAt(*target);
}

TourRunner::Outcome TourRunner::tapText(const std::string& text) {
    // The exact text first, then texts that hold it; the first that a finger can reach is pressed.
    Outcome last = Outcome::pending("no text \"" + text + "\" is shown");
    // With the labels "OK, got it" and "OK", a tap on OK tries the second one first. If that one
    // is covered, the next pass still tries the labels that merely contain the text.
    for (const bool exact : {true, false}) {
        for (Text* label : host_.engine().FindObjectsOfType<Text>()) {
            const std::string shown = shownText(*label);
            if (exact ? shown != text : shown.find(text) == std::string::npos)
                continue;
            last = tapAt(label->gameObject());
            // Done stops here so that one step presses one label; Failed stops too. After Pending
            // the next label gets its turn, and the reason of the last one tried is kept.
            if (last.kind != Outcome::Kind::Pending)
                return last;
        }
    }
    return last;
}

TourRunner::Outcome TourRunner::typeInto(const std::string& path, const std::string& text) {
    GameObject* target = host_.engine().Find(path);
    InputField* field = target && target->activeInHierarchy() ? target->GetComponent<InputField>() : nullptr;
    if (!field)
        return Outcome::pending("no text field " + path + " is shown");
    // Emptied first, so that the new text replaces the old instead of joining it. The field has to
    // be active before the frame that takes the queued text, or the text would have no field to go
    // to.
    field->setText({});
    field->ActivateInputField();
    host_.engine().input().queueText(text);
    return Outcome::done();
}

TourRunner::Outcome TourRunner::back() {
    // Pressed for two frames and let go in the third, as a finger does.
    if (frames_ == 0)
        host_.engine().input().queueKey(KeyCode::Escape, true);
    if (frames_ == 2) {
        host_.engine().input().queueKey(KeyCode::Escape, false);
        return Outcome::done();
    }
    return Outcome::pending({});
}

TourRunner::Outcome TourRunner::drag(const std::string& path, float dx, float dy) {
    // Sets the finger going once; later calls only ask whether it has arrived. The start is the
    // middle of the object at that moment, so the object may move along with the drag or vanish
    // without changing the path.
    if (!touches_) {
        GameObject* target = host_.engine().Find(path);
        if (!target || !target->activeInHierarchy() || !target->rectTransform())
            return Outcome::pending("no object " + path + " is shown");
        const Vector2 from = screenRect(*target->rectTransform()).center();
        touches_ = std::make_unique<TouchScript>(host_.engine());
        touches_->drag(0, from, from + Vector2{dx, dy}, 10);
    }
    return touches_->done() ? Outcome::done() : Outcome::pending("the finger is still moving");
}

TourRunner::Outcome TourRunner::confirmSignUp(const std::string& email) {
    // Works in two stages: until a link is found, each frame reads the outbox again; after that
    // reply_ is set and the frames wait for the answer. The limit of 30 seconds covers both
    // together.
    if (!reply_) {
        if (options_.outbox.empty())
            return Outcome::failed(
                "this run has no devstack outbox (start one with `devstack`, or give --outbox)");
        // The latest code for the address wins: a resent code replaces the one before.
        std::string link;
        if (auto text = readFile(options_.outbox); text.ok()) {
            std::istringstream lines(*text);
            for (std::string line; std::getline(lines, line);) {
                // The outbox holds one JSON message to a line. A line that is only half written
                // does not parse and is passed over, to be read again on the next frame.
                const auto message = nlohmann::json::parse(line, nullptr, false);
                if (message.is_object() && message.value("to", "") == email &&
                    message.value("purpose", "") == "confirm-sign-up")
                    link = message.value("link", "");
            }
        }
        if (link.empty())
            return Outcome::pending("no sign-up code for " + email + " in the outbox");
        reply_ = host_.http().send({"GET", link, {}, {}, 10});
    }
    if (!reply_->isDone())
        return Outcome::pending("the confirmation link has not answered");
    if (!reply_->succeeded())
        return Outcome::failed("the confirmation link answered: " + reply_->error().describe());
    return Outcome::done();
}

TourRunner::Outcome TourRunner::request(const std::string& method, const std::string& url,
                                        const std::string& body, const std::string& header) {
    // Sent on the first attempt only; reply_ keeps the later frames from sending the request
    // again.
    if (!reply_) {
        HttpRequest r{method, url, {}, body, 10};
        if (!body.empty())
            r.headers.emplace_back("Content-Type", "application/json");
        // Split at the first colon, so "X-Time: 10:30" gives the name X-Time and the value 10:30
        // without the leading space. A word without a colon adds no header.
        if (const auto colon = header.find(':'); colon != std::string::npos) {
            std::string value = header.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            r.headers.emplace_back(header.substr(0, colon), std::move(value));
        }
        reply_ = host_.http().send(std::move(r));
    }
    if (!reply_->isDone())
        return Outcome::pending("no answer yet");
    if (!reply_->succeeded())
        return Outcome::failed(method + " " + url + ": " + reply_->error().describe());
    return Outcome::done();
}

// Only the last part of the path may hold wildcards, and subfolders are not searched. A folder
// that does not exist yet yields no entries, so wait-file goes on waiting for it. FNM_PERIOD keeps
// *.png from matching a hidden file such as .part.png.
bool TourRunner::fileWritten(const std::filesystem::path& pattern) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(pattern.parent_path(), ec)) {
        // An empty file is one still being written, or one that failed.
        if (fnmatch(pattern.filename().c_str(), entry.path().filename().c_str(), FNM_PERIOD) == 0 &&
            entry.is_regular_file(ec) && entry.file_size(ec) > 0)
            return true;
    }
    return false;
}

TourRunner::Outcome TourRunner::screenshot(const std::string& name) {
    // A popup coming up or a page sliding in is photographed once it has come to rest; tweens that loop
    // (a pulsing button) would never let it, so the wait is short.
    constexpr float kSettle = 1;
    if (screenshot_ && TweenManager::activeCount() > 0 && elapsed() < kSettle)
        return Outcome::pending({});
    char number[16];
    // Counted only once the picture is due, so the frames spent settling use up no numbers. The
    // first shot, named home, becomes 01-home.png, and the files sort in the order they were
    // taken.
    std::snprintf(number, sizeof number, "%02d-", ++shots_);
    // The step still passes, so the same tour can run where nothing is drawn.
    if (!screenshot_) {
        Log::info("tour: no picture of " + name + " here: this front end draws nothing");
        return Outcome::done();
    }
    std::error_code ec;
    // The pictures of an earlier run would pass for this one's.
    if (shots_ == 1)
        for (const auto& entry : std::filesystem::directory_iterator(options_.shotsDir, ec))
            if (entry.path().extension() == ".png")
                std::filesystem::remove(entry.path(), ec);
    // The error code is not looked at here; the result of writing the picture decides the step.
    std::filesystem::create_directories(options_.shotsDir, ec);
    const auto file = options_.shotsDir / (number + name + ".png");
    if (!screenshot_(file))
        return Outcome::failed("cannot write " + file.string());
    Log::info("tour: screenshot " + file.string());
    return Outcome::done();
}

// Part of a label is enough, and so is a label that is partly on the screen; one without a
// RectTransform has no place to test and counts as shown. Being covered does not matter here, so
// text behind a popup is found although tapText could not press it.
bool TourRunner::textShown(const std::string& text) const {
    for (Text* label : host_.engine().FindObjectsOfType<Text>()) {
        if (shownText(*label).find(text) == std::string::npos)
            continue;
        if (RectTransform* rect = label->gameObject().rectTransform(); !rect || onScreen(screenRect(*rect)))
            return true;
    }
    return false;
}

std::string TourRunner::shownTexts() const {
    // Enough of them to see where the app is, not the whole screen; the open popups' first, being on top.
    constexpr std::size_t kMost = 20;
    std::string list;
    std::size_t count = 0;
    const auto texts = host_.engine().FindObjectsOfType<Text>();
    // Goes through the same labels twice, first those inside a popup and then the rest, so the
    // limit cuts off the page behind before the popup.
    for (const bool inPopup : {true, false}) {
        for (Text* label : texts) {
            if ((label->GetComponentInParent<BasePopup>() != nullptr) != inPopup)
                continue;
            RectTransform* rect = label->gameObject().rectTransform();
            const std::string text = shownText(*label);
            if (text.empty() || (rect && !onScreen(screenRect(*rect))))
                continue;
            // The count runs on over both passes; the 21st text is replaced by the dots.
            if (++count > kMost)
                return list + ", ...";
            list += (list.empty() ? "\"" : ", \"") + text.substr(0, 40) + "\"";
        }
    }
    return list;
}

// Compares the full name of the popup's object, unlike the text checks, which accept a part.
bool TourRunner::popupOpen(const std::string& name) const {
    for (BasePopup* popup : host_.engine().FindObjectsOfType<BasePopup>())
        if (popup->gameObject().name() == name)
            return true;
    return false;
}

} // namespace tromo
