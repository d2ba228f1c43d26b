/*
 * Turns a JSON description of an animation state machine into an AnimatorController and answers
 * lookups on the result. Raw bytes pass through fromContent to fromJson, which gives the parsed
 * document to a reader made for that one document. The reader takes parameters, then states, then
 * transitions, because transitions name the other two and are stored with state indexes. Its
 * helpers share one problem string: the first failure fills it, the loops over parameters, states
 * and transitions stop on it, and the caller gets no controller but the text in `error`. Curve
 * sampling and name lookup leave the finished structures unchanged.
 */
#include "platform/render/AnimatorController.h"

#include "platform/json/JsonFields.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace tromo::platform {

Vector3 AnimationCurve::sample(float time) const {
    // front() and back() below need at least one key, so a curve built without keys gives a
    // default vector.
    if (keys.empty())
        return {};
    // Times outside the keys hold the nearest end value. These two early returns also ensure that
    // the search below lands on a key with another one before it.
    if (time <= keys.front().time)
        return keys.front().value;
    if (time >= keys.back().time)
        return keys.back().value;
    // Finds the first key strictly later than `time`. With keys at 0, 1 and 2 and a time of 1.5
    // that is the key at 2, `previous` is the key at 1 and t becomes 0.5. Two inner keys with
    // equal times make a jump: at exactly that time the one listed last is `previous`.
    auto next =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    auto previous = next - 1;
    const float span = next->time - previous->time;
    const float t = span > 0 ? (time - previous->time) / span : 1.0f;
    return Vector3::Lerp(previous->value, next->value, t);
}

// The first match wins, and the reader's check for duplicate names relies on that.
int AnimatorController::stateIndex(std::string_view stateName) const {
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == stateName)
            return static_cast<int>(i);
    }
    return -1;
}

// The result points into `parameters`, so it is valid until that vector changes or the controller
// is destroyed.
const AnimatorParameter* AnimatorController::parameter(std::string_view parameterName) const {
    for (auto& p : parameters) {
        if (p.name == parameterName)
            return &p;
    }
    return nullptr;
}

namespace {

// The spellings that content may use, matched exactly. The error text in the reader's parameter()
// repeats them, so a new entry has to be added there as well.
constexpr std::array<std::pair<std::string_view, AnimatorParameterType>, 4> kParameterTypes = {{
    {"float", AnimatorParameterType::Float},
    {"int", AnimatorParameterType::Int},
    {"bool", AnimatorParameterType::Bool},
    {"trigger", AnimatorParameterType::Trigger},
}};

constexpr std::array<std::pair<std::string_view, AnimationCurve::Property>, 3> kProperties = {{
    {"position", AnimationCurve::Property::Position},
    {"rotation", AnimationCurve::Property::Rotation},
    {"scale", AnimationCurve::Property::Scale},
}};

constexpr std::array<std::pair<std::string_view, AnimatorCondition::Mode>, 3> kConditionModes = {{
    {"trigger", AnimatorCondition::Mode::Trigger},
    {"if", AnimatorCondition::Mode::If},
    {"ifNot", AnimatorCondition::Mode::IfNot},
}};

// An empty result means the text is not in the table; the caller words the error, since it knows
// the field and its place.
template <class T, std::size_t N>
std::optional<T> named(const std::array<std::pair<std::string_view, T>, N>& table, std::string_view text) {
    for (auto& [name, value] : table) {
        if (name == text)
            return value;
    }
    return std::nullopt;
}

// Reads one document; the first problem is kept in `problem` and ends the reading.
class ControllerReader {
public:
    explicit ControllerReader(std::string where) : where_(std::move(where)) {}

    std::optional<AnimatorController> read(const nlohmann::json& document) {
        JsonFields top(document, where_);
        AnimatorController controller;
        if (const auto* parameters = top.array("parameters")) {
            for (std::size_t i = 0; i < parameters->size() && ok(); ++i)
                controller.parameters.push_back(parameter((*parameters)[i], i));
        }
        const auto* states = top.array("states");
        // Checked before the list itself, so that a problem found by the field reader is reported
        // rather than the general message below.
        if (!top.ok())
            return fail(top.problem());
        // At least one state is required because the default state falls back to the first one. If
        // a parameter has already failed, fail() keeps that earlier problem.
        if (!states || states->empty() || states->size() > AnimatorController::kMaxStates)
            return fail(where_ + ": \"states\" must list 1 to " +
                        std::to_string(AnimatorController::kMaxStates) + " states");
        for (std::size_t i = 0; i < states->size() && ok(); ++i)
            controller.states.push_back(state((*states)[i], i));
        if (!ok())
            return std::nullopt;
        for (std::size_t i = 0; i < controller.states.size(); ++i) {
            // stateIndex gives the first match, so a repeated name shows up as a smaller index:
            // for Idle, Run, Idle the state at 2 is found at 0. Transitions find their states by
            // name, so names have to be unique.
            if (controller.stateIndex(controller.states[i].name) != static_cast<int>(i))
                return fail(where_ + ": two states are named \"" + controller.states[i].name + "\"");
        }
        const std::string defaultName = top.text("defaultState", controller.states.front().name);
        controller.defaultState = controller.stateIndex(defaultName);
        if (controller.defaultState < 0)
            return fail(where_ + ": no state \"" + defaultName + "\" to start in");
        if (const auto* transitions = top.array("transitions")) {
            // The controller is passed along half built: its states and parameters are complete by
            // now, and the transition looks its names up in them.
            for (std::size_t i = 0; i < transitions->size() && ok(); ++i)
                controller.transitions.push_back(transition((*transitions)[i], i, controller));
        }
        if (!top.ok())
            return fail(top.problem());
        if (!ok())
            return std::nullopt;
        return controller;
    }

    const std::string& problem() const { return problem_; }

private:
    bool ok() const { return problem_.empty(); }
    // Keeps the first problem, so later checks may run on bad data without hiding the cause. The
    // returned nullopt lets read() fail in one statement; helpers that return a plain value write
    // `fail(...), value` to record the problem and still return something, which read() then
    // discards.
    std::nullopt_t fail(std::string problem) {
        if (problem_.empty())
            problem_ = std::move(problem);
        return std::nullopt;
    }
    // Each JsonFields holds its own problem, so this has to run after the fields are read to pass
    // it on to the reader.
    void check(JsonFields& fields) {
        if (!fields.ok())
            fail(fields.problem());
    }
    // Builds the place named in errors, such as "x.json states[2]" for index 2 of a document known
    // as "x.json".
    std::string at(std::string_view list, std::size_t i) const {
        return where_ + " " + std::string(list) + "[" + std::to_string(i) + "]";
    }

    AnimatorParameter parameter(const nlohmann::json& j, std::size_t i) {
        JsonFields fields(j, at("parameters", i));
        AnimatorParameter p;
        p.name = fields.text("name");
        const std::string type = fields.text("type", "trigger");
        p.defaultValue = static_cast<float>(fields.number("default", 0.0, -1e9, 1e9));
        check(fields);
        if (auto kind = named(kParameterTypes, type))
            p.type = *kind;
        else
            fail(at("parameters", i) + ": \"type\" must be float, int, bool or trigger");
        // Tested after check(), so a problem the field reader has recorded is reported before the
        // missing name.
        if (p.name.empty())
            fail(at("parameters", i) + ": a parameter needs a name");
        return p;
    }

    AnimatorState state(const nlohmann::json& j, std::size_t i) {
        const std::string where = at("states", i);
        JsonFields fields(j, where);
        AnimatorState s;
        s.name = fields.text("name");
        s.tag = fields.text("tag");
        s.speed = static_cast<float>(fields.number("speed", 1.0, 0.0, 100.0));
        if (const auto* behaviours = fields.array("behaviours")) {
            for (auto& b : *behaviours) {
                if (b.is_string())
                    s.behaviours.push_back(b.get<std::string>());
                else
                    fields.fail("behaviours", "a list of type names");
            }
        }
        const auto* clipData = fields.object("clip");
        check(fields);
        if (s.name.empty())
            fail(where + ": a state needs a name");
        // A state without a clip keeps the default one: a length of 1, not looping, with no curves
        // or events.
        if (clipData && ok())
            s.clip = clip(*clipData, where + " clip");
        return s;
    }

    AnimationClip clip(const nlohmann::json& j, const std::string& where) {
        JsonFields fields(j, where);
        AnimationClip c;
        // The accepted range starts above zero, so a length of 0 is outside it.
        c.length = static_cast<float>(fields.number("length", 1.0, 0.001, AnimatorController::kMaxSeconds));
        c.loop = fields.boolean("loop", false);
        const auto* curves = fields.array("curves");
        const auto* events = fields.array("events");
        check(fields);
        if (curves) {
            for (std::size_t i = 0; i < curves->size() && ok(); ++i)
                c.curves.push_back(curve((*curves)[i], where + " curves[" + std::to_string(i) + "]"));
        }
        if (events) {
            for (std::size_t i = 0; i < events->size() && ok(); ++i) {
                JsonFields e((*events)[i], where + " events[" + std::to_string(i) + "]");
                AnimationEvent event;
                event.time = static_cast<float>(e.number("time", 0.0, 0.0, AnimatorController::kMaxSeconds));
                event.function = e.text("function");
                event.intParameter = e.integer("int", 0);
                check(e);
                if (event.function.empty())
                    fail(where + ": an event needs a function");
                c.events.push_back(std::move(event));
            }
            // Establishes the time order that AnimationClip promises for its events. The sort is
            // stable, so events at the same moment keep the order in which content lists them.
            std::stable_sort(c.events.begin(), c.events.end(),
                             [](auto& a, auto& b) { return a.time < b.time; });
        }
        return c;
    }

    AnimationCurve curve(const nlohmann::json& j, const std::string& where) {
        JsonFields fields(j, where);
        AnimationCurve c;
        c.path = fields.text("path");
        const std::string property = fields.text("property", "rotation");
        const auto* keys = fields.array("keys");
        check(fields);
        if (auto p = named(kProperties, property))
            c.property = *p;
        else
            fail(where + ": \"property\" must be position, rotation or scale");
        // A curve needs a key to have any value to sample. The comma expression below records the
        // problem and returns the unfinished curve.
        if (!keys || keys->empty() || keys->size() > AnimatorController::kMaxKeys)
            return fail(where + ": \"keys\" must list 1 to " + std::to_string(AnimatorController::kMaxKeys) +
                        " keys"),
                   c;
        for (auto& key : *keys) {
            std::array<float, 4> v{};
            // The size is tested before any element is read, and the loop ends at the first
            // element that is not a finite number.
            bool good = key.is_array() && key.size() == 4;
            for (std::size_t k = 0; good && k < 4; ++k) {
                good = key[k].is_number() && std::isfinite(key[k].get<double>());
                if (good)
                    v[k] = key[k].get<float>();
            }
            // Sampling searches by time, so keys are refused when they go backwards rather than
            // sorted. Equal times pass: 0, 1, 1, 2 is accepted, while 0, 2, 1 fails at the third
            // key.
            if (!good || (!c.keys.empty() && v[0] < c.keys.back().time))
                return fail(where + ": each key is [time, x, y, z] with times in order"), c;
            c.keys.push_back({v[0], {v[1], v[2], v[3]}});
        }
        return c;
    }

    AnimatorTransition transition(const nlohmann::json& j, std::size_t i,
                                  const AnimatorController& controller) {
        const std::string where = at("transitions", i);
        JsonFields fields(j, where);
        AnimatorTransition t;
        const std::string from = fields.text("from", "Any");
        const std::string to = fields.text("to");
        t.duration = static_cast<float>(fields.number("duration", 0.0, 0.0, AnimatorController::kMaxSeconds));
        // Tests for presence because an exit time of 0 differs from having none: `exitTime` stays
        // empty when the field is absent.
        if (fields.has("exitTime"))
            t.exitTime = static_cast<float>(fields.number("exitTime", 1.0, 0.0, 1000.0));
        const auto* conditions = fields.array("conditions");
        check(fields);
        if (!ok())
            return t;
        t.from = from == "Any" ? AnimatorTransition::kAnyState : controller.stateIndex(from);
        t.to = controller.stateIndex(to);
        // An unknown name and kAnyState are both -1, so the text has to be compared too. A
        // misspelt source would otherwise become a transition from any state.
        if (t.from == -1 && from != "Any")
            return fail(where + ": no state \"" + from + "\""), t;
        if (t.to < 0)
            return fail(where + ": no state \"" + to + "\""), t;
        if (conditions) {
            for (auto& c : *conditions) {
                std::optional<AnimatorCondition> condition;
                // The object must hold exactly one entry, whose key is the mode and whose value is
                // the parameter: { "ifNot": "READY" } gives IfNot on READY.
                if (c.is_object() && c.size() == 1 && c.begin().value().is_string()) {
                    if (auto mode = named(kConditionModes, c.begin().key()))
                        condition = AnimatorCondition{*mode, c.begin().value().get<std::string>()};
                }
                // Rejects an unknown mode, a wrong shape and an undeclared parameter alike; this
                // is why parameters are read before transitions.
                if (!condition || !controller.parameter(condition->parameter))
                    return fail(where + ": a condition is { \"trigger\" | \"if\" | \"ifNot\": <a declared "
                                        "parameter> }"),
                           t;
                t.conditions.push_back(std::move(*condition));
            }
        }
        // With neither, nothing would hold the transition back.
        if (t.conditions.empty() && !t.exitTime)
            fail(where + ": a transition needs a condition or an exit time");
        return t;
    }

    std::string where_;
    std::string problem_;
};

} // namespace

// `error` is written on failure and left as it was on success. The controller's name is not set
// here; fromContent fills it from the entry's key.
std::optional<AnimatorController> AnimatorController::fromJson(const nlohmann::json& document,
                                                               const std::string& where, std::string& error) {
    ControllerReader reader(where);
    auto controller = reader.read(document);
    if (!controller)
        error = reader.problem();
    return controller;
}

std::optional<AnimatorController>
AnimatorController::fromContent(const ContentEntry& entry, std::string_view bytes, std::string& error) {
    auto parsed = parseDocument(bytes, entry.path);
    if (!parsed.ok()) {
        error = parsed.error().message;
        return std::nullopt;
    }
    auto controller = fromJson(parsed.value(), entry.path, error);
    if (controller)
        controller->name = entry.key;
    return controller;
}

} // namespace tromo::platform
