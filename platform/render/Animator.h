#pragma once

#include "platform/content/ContentCatalogue.h"
#include "platform/engine/AssetReference.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/render/AnimatorController.h"
#include "platform/render/StateMachineBehaviour.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tromo::platform {

struct AnimatorStateInfo {
    std::string_view name;
    std::string_view tag;
    float normalizedTime = 0; // plays completed, with the fraction of the current one
    float length = 0;         // seconds of the state's clip

    bool IsName(std::string_view n) const { return name == n; }
    bool IsTag(std::string_view t) const { return tag == t; }
};

// Components on an animator's object that its clips' events call, by function name.
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    // True when the receiver knows the function.
    virtual bool onAnimationEvent(const AnimationEvent& event) = 0;
};

// Plays one layer of an animator controller on the transforms under its object: keeps the parameters,
// follows the transitions whose conditions hold (consuming their triggers), blends the clips of the
// source and destination states while a transition lasts, calls the clips' events and the states'
// behaviours. The controller comes from content (`controllerRef`) or from code.
class Animator : public Component {
    TROMO_COMPONENT(Animator)
public:
    AssetReference controllerRef;
    float speed = 1;
    // Raised with the name of every trigger set, after it is set.
    Event<const std::string&> triggerSet;

    const std::shared_ptr<const AnimatorController>& runtimeAnimatorController() const { return controller_; }
    // Takes another controller (or none) and starts over in its default state with its default values.
    void setRuntimeAnimatorController(std::shared_ptr<const AnimatorController> controller);
    // Loads the controller with this content key and takes it when it arrives.
    void loadController(const std::string& key);

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;

    // The state layer 0 is in (the source while a transition lasts); empty without a controller.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;

    // Moves the state machine on by `seconds` (scaled by `speed`) and poses the transforms; the frame
    // loop calls it with the frame time.
    void advance(float seconds);

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Value {
        AnimatorParameterType type;
        float number = 0;
    };
    struct Playing {
        int state = -1;
        float time = 0; // seconds into the state, scaled by its speed
    };
    struct Binding {
        Ref<Transform> target;
        const AnimationCurve* curve = nullptr;
    };

    Value* find(std::string_view name, AnimatorParameterType type);
    const Value* find(std::string_view name, AnimatorParameterType type) const;
    AnimatorStateInfo info(const Playing& playing) const;
    bool conditionsHold(const AnimatorTransition& transition) const;
    const AnimatorTransition* nextTransition() const;
    void begin(const AnimatorTransition& transition);
    void finishTransition();
    void enter(int state);
    void step(Playing& playing, float seconds);
    void pose();
    void rebuild();

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<std::pair<std::string, Value>> values_;
    std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours_; // per state
    std::vector<std::vector<Binding>> bindings_;                                  // per state
    Playing current_;
    Playing next_;
    float transitionTime_ = 0;
    float transitionDuration_ = 0;
    AssetHandle<AnimatorController> load_;
};

} // namespace tromo::platform
