#pragma once

#include "platform/content/ContentEntry.h"
#include "platform/engine/Math.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tromo::platform {

// One animated property of one transform of a figure, as keyframes sampled with linear interpolation:
// `path` names the transform from the animator's object ("" is that object itself, "Root_M/Spine" a
// descendant); positions and scales in local units, rotations as local Euler angles in degrees.
struct AnimationCurve {
    enum class Property { Position, Rotation, Scale };
    struct Key {
        float time = 0;
        Vector3 value;
    };
    std::string path;
    Property property = Property::Rotation;
    std::vector<Key> keys; // in time order, at least one

    Vector3 sample(float time) const;
};

// A call an animation makes into the components of the animator's object at a moment of its clip.
struct AnimationEvent {
    float time = 0;
    std::string function;
    int intParameter = 0;
};

struct AnimationClip {
    float length = 1;
    bool loop = false;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events; // in time order
};

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Trigger;
    float defaultValue = 0; // 0/1 for bools
};

// What a transition waits for: a trigger that it consumes, or a bool parameter being true or false.
struct AnimatorCondition {
    enum class Mode { Trigger, If, IfNot };
    Mode mode = Mode::Trigger;
    std::string parameter;
};

struct AnimatorTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState; // a state index, or any state
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    // Also waits until the source state has played this fraction of its clip (1: to its end).
    std::optional<float> exitTime;
    float duration = 0; // seconds of blending from the source into the destination
};

struct AnimatorState {
    std::string name;
    std::string tag;
    float speed = 1;
    AnimationClip clip;
    // Type names of the state behaviours the animator attaches to this state.
    std::vector<std::string> behaviours;
};

// The state machine of one layer of an animator, as content describes it in JSON:
//
//   { "parameters": [ { "name": "IDLE", "type": "trigger" }, { "name": "ANIM_COUNT", "type": "int",
//   "default": 5 } ],
//     "defaultState": "Idle",
//     "states": [ { "name": "Idle", "tag": "Idle", "behaviours": ["BaseUnitBehaviour"],
//                   "clip": { "length": 2, "loop": true,
//                             "curves": [ { "path": "Root_M/Spine", "property": "rotation",
//                                           "keys": [[0, 0, 0, 0], [1, 4, 0, 0], [2, 0, 0, 0]] } ],
//                             "events": [ { "time": 0.5, "function": "PlayChalkDust" } ] } } ],
//     "transitions": [ { "from": "Idle", "to": "BASIC1", "conditions": [ { "trigger": "BASIC1" } ],
//     "duration": 0.2 },
//                      { "from": "BASIC1", "to": "Idle", "exitTime": 1, "duration": 0.2 },
//                      { "from": "Any", "to": "Idle", "conditions": [ { "trigger": "IDLE" } ] } ] }
//
// Keys are [time, x, y, z]. Conditions are { "trigger": P }, { "if": P } or { "ifNot": P }.
struct AnimatorController {
    // Bounds of a description the app accepts: beyond them the file is damaged, not large.
    static constexpr std::size_t kMaxStates = 512;
    static constexpr std::size_t kMaxKeys = 4096;
    static constexpr float kMaxSeconds = 3600;

    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    int defaultState = 0;

    // The index of the state with this name, or -1.
    int stateIndex(std::string_view stateName) const;
    const AnimatorParameter* parameter(std::string_view parameterName) const;

    static std::optional<AnimatorController> fromContent(const ContentEntry& entry, std::string_view bytes,
                                                         std::string& error);
    // The same from an already parsed document; `where` names it in errors.
    static std::optional<AnimatorController> fromJson(const nlohmann::json& document,
                                                      const std::string& where, std::string& error);
};

} // namespace tromo::platform
