/*
 * Plays a controller's state machine on a game object: parameters choose transitions, clocks run
 * through clips, and sampled curves are written into transforms. Update calls advance, which
 * starts transitions, steps the playing states, finishes a transition that has run its time and
 * poses last. rebuild fills behaviours_ and bindings_ with one entry per controller state, so a
 * state's number indexes all of them. A negative state number means nothing is playing, or in
 * next_ that no transition is running. State behaviours and event receivers run in the middle of
 * this and may set another controller.
 */
#include "platform/render/Animator.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <cmath>

namespace tromo::platform {

void Animator::bind(TypeBuilder<Animator>& b) {
    b.TROMO_FIELD(controllerRef).TROMO_FIELD(speed);
}

void Animator::Awake() {
    // A controller already set by code takes precedence over the reference.
    if (!controller_ && controllerRef.isSet())
        loadController(controllerRef.key);
}

void Animator::OnEnable() {
    // An animator shown again starts over from its default state, as a figure that reappears should.
    // Its parameters stay (a figure's hand among them); only pending triggers are dropped.
    if (!controller_ || current_.state < 0)
        return;
    for (auto& [name, value] : values_) {
        if (value.type == AnimatorParameterType::Trigger)
            value.number = 0;
    }
    // A transition under way is abandoned without OnStateExit; only the default state's
    // OnStateEnter follows.
    next_ = {};
    current_ = {controller_->defaultState, 0};
    enter(controller_->defaultState);
}

void Animator::OnDestroy() {
    load_.release();
}

void Animator::Update() {
    advance(Time::deltaTime());
}

void Animator::loadController(const std::string& key) {
    ContentCatalogue* content = services().content;
    if (!content)
        return;
    // Gives up the handle of an earlier load before it is replaced.
    load_.release();
    load_ = content->load<AnimatorController>(key);
    // The animator may be destroyed before the load ends, so the callback holds a Ref and tests
    // it.
    load_.operation().then([self = Ref<Animator>(this), key](const auto& op) {
        if (!self)
            return;
        if (!op.succeeded()) {
            Log::error("animator: cannot load " + key + ": " + op.error().describe());
            return;
        }
        self->setRuntimeAnimatorController(op.value());
    });
}

void Animator::setRuntimeAnimatorController(std::shared_ptr<const AnimatorController> controller) {
    // Bindings point at curves inside the controller, so rebuild has to follow every change of
    // controller_.
    controller_ = std::move(controller);
    rebuild();
}

// Starts from nothing: parameters return to the new controller's defaults, and values set before
// are lost.
void Animator::rebuild() {
    values_.clear();
    behaviours_.clear();
    bindings_.clear();
    current_ = {};
    next_ = {};
    if (!controller_)
        return;
    // A trigger starts unset whatever default the controller gives it.
    for (auto& p : controller_->parameters)
        values_.push_back({p.name, {p.type, p.type == AnimatorParameterType::Trigger ? 0 : p.defaultValue}});
    for (auto& state : controller_->states) {
        // Both lists get an entry even for a state with no behaviours or curves; skipping one
        // would shift the numbers of the states after it.
        auto& attached = behaviours_.emplace_back();
        for (auto& name : state.behaviours) {
            if (auto behaviour = StateMachineBehaviour::create(name))
                attached.push_back(std::move(behaviour));
            else
                Log::warning("animator: no state behaviour named " + name);
        }
        auto& bound = bindings_.emplace_back();
        for (auto& curve : state.clip.curves) {
            // An empty path means the animator's own object. Targets are looked up only here, so a
            // child added later stays unanimated until the next rebuild, and a curve without a
            // target is left out.
            GameObject* target = curve.path.empty() ? &gameObject() : gameObject().Find(curve.path);
            if (target)
                bound.push_back({&target->transform(), &curve});
        }
    }
    enter(controller_->defaultState);
    current_ = {controller_->defaultState, 0};
}

// Name and type must both match, so SetBool on an integer parameter changes nothing and GetBool on
// it returns false.
Animator::Value* Animator::find(std::string_view name, AnimatorParameterType type) {
    for (auto& [n, v] : values_) {
        if (n == name && v.type == type)
            return &v;
    }
    return nullptr;
}

const Animator::Value* Animator::find(std::string_view name, AnimatorParameterType type) const {
    // The cast only shares the search, which modifies nothing.
    return const_cast<Animator*>(this)->find(name, type);
}

void Animator::SetTrigger(std::string_view name) {
    if (auto* v = find(name, AnimatorParameterType::Trigger))
        v->number = 1;
    // Invoked even when the controller has no trigger of this name or no controller is set.
    triggerSet.invoke(std::string(name));
}
void Animator::ResetTrigger(std::string_view name) {
    if (auto* v = find(name, AnimatorParameterType::Trigger))
        v->number = 0;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (auto* v = find(name, AnimatorParameterType::Bool))
        v->number = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(std::string_view name) const {
    const Value* v = find(name, AnimatorParameterType::Bool);
    return v && v->number != 0;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (auto* v = find(name, AnimatorParameterType::Int))
        v->number = static_cast<float>(value);
}
int Animator::GetInteger(std::string_view name) const {
    const Value* v = find(name, AnimatorParameterType::Int);
    return v ? static_cast<int>(v->number) : 0;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (auto* v = find(name, AnimatorParameterType::Float))
        v->number = value;
}
float Animator::GetFloat(std::string_view name) const {
    const Value* v = find(name, AnimatorParameterType::Float);
    return v ? v->number : 0;
}

AnimatorStateInfo Animator::info(const Playing& playing) const {
    if (!controller_ || playing.state < 0)
        return {};
    const AnimatorState& state = controller_->states[static_cast<std::size_t>(playing.state)];
    // The time is not wrapped for loops: 3 seconds into a 2 second clip gives 1.5.
    return {state.name, state.tag, playing.time / state.clip.length, state.clip.length};
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int /*layer*/) const {
    return info(current_);
}
AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int /*layer*/) const {
    return info(next_);
}
bool Animator::IsInTransition(int /*layer*/) const {
    return next_.state >= 0;
}

bool Animator::conditionsHold(const AnimatorTransition& transition) const {
    // With a 2 second clip and an exit time of 0.75 this passes from 1.5 seconds on, and stays
    // passed in later loops.
    if (transition.exitTime && info(current_).normalizedTime < *transition.exitTime)
        return false;
    for (auto& c : transition.conditions) {
        const bool on = c.mode == AnimatorCondition::Mode::Trigger
                            ? find(c.parameter, AnimatorParameterType::Trigger) &&
                                  find(c.parameter, AnimatorParameterType::Trigger)->number != 0
                            : GetBool(c.parameter);
        // An If or Trigger condition fails when `on` is false, an IfNot condition when it is true;
        // one failure rules the transition out.
        if (on == (c.mode == AnimatorCondition::Mode::IfNot))
            return false;
    }
    return true;
}

const AnimatorTransition* Animator::nextTransition() const {
    // The first match wins, so the order in the controller is the priority. An any-state
    // transition does not lead back into the current state, but one that names this state as its
    // source may.
    for (auto& t : controller_->transitions) {
        const bool fromHere =
            t.from == current_.state || (t.from == AnimatorTransition::kAnyState && t.to != current_.state);
        if (fromHere && conditionsHold(t))
            return &t;
    }
    return nullptr;
}

void Animator::enter(int state) {
    const auto controller = controller_;
    const AnimatorStateInfo entered = info({state, 0});
    auto& attached = behaviours_[static_cast<std::size_t>(state)];
    for (std::size_t i = 0; i < attached.size() && controller_ == controller; ++i)
        attached[i]->OnStateEnter(*this, entered);
}

void Animator::begin(const AnimatorTransition& transition) {
    // Only triggers named by the chosen transition are used up; others stay set and can start a
    // later one.
    for (auto& c : transition.conditions) {
        if (c.mode == AnimatorCondition::Mode::Trigger)
            ResetTrigger(c.parameter);
    }
    // Set before enter, so a behaviour that asks finds the animator in transition.
    next_ = {transition.to, 0};
    transitionTime_ = 0;
    transitionDuration_ = transition.duration;
    const auto controller = controller_;
    enter(transition.to);
    // With no duration the new state becomes current at once, which lets advance look for a
    // further transition in the same frame.
    if (controller_ == controller && transitionDuration_ <= 0)
        finishTransition();
}

void Animator::finishTransition() {
    const Playing left = current_;
    // The new state keeps the time it ran during the transition. OnStateExit comes after this
    // switch, so a state is left only after its successor has been entered and made current.
    current_ = next_;
    next_ = {};
    const auto controller = controller_;
    const AnimatorStateInfo leftInfo = info(left);
    auto& attached = behaviours_[static_cast<std::size_t>(left.state)];
    for (std::size_t i = 0; i < attached.size() && controller_ == controller; ++i)
        attached[i]->OnStateExit(*this, leftInfo);
}

// Moves one state's clock and fires the clip events it passes. In a looping 2 second clip, going
// from 1.9 to 2.3 covers cycles 0 and 1, so an event at 0.2 is tried at 0.2 and 2.2 and fires
// once, for 2.2.
void Animator::step(Playing& playing, float seconds) {
    const AnimatorState& state = controller_->states[static_cast<std::size_t>(playing.state)];
    const float before = playing.time;
    playing.time += seconds * state.speed;
    const AnimationClip& clip = state.clip;
    if (clip.events.empty())
        return;
    // Every moment an event's time comes round in (before, after]; a state just entered also fires its
    // events at time 0.
    std::vector<const AnimationEvent*> due;
    const float after = playing.time;
    // A clip that does not loop has only cycle 0, so its events do not come round again.
    const long firstCycle = clip.loop ? static_cast<long>(std::floor(before / clip.length)) : 0;
    const long lastCycle = clip.loop ? static_cast<long>(std::floor(after / clip.length)) : 0;
    for (long cycle = firstCycle; cycle <= lastCycle; ++cycle) {
        for (auto& e : clip.events) {
            const float at = e.time + static_cast<float>(cycle) * clip.length;
            if ((at > before || (before == 0 && at == 0)) && at <= after)
                due.push_back(&e);
        }
    }
    // The copy keeps the old controller alive, and with it the events `due` points to, when a
    // receiver sets another one.
    const auto controller = controller_;
    for (const AnimationEvent* e : due) {
        // Events reach components on the animator's own object, not on its children.
        for (auto& component : gameObject().components()) {
            if (auto* receiver = dynamic_cast<AnimationEventReceiver*>(component.get()))
                receiver->onAnimationEvent(*e);
        }
        if (controller_ != controller)
            return;
    }
}

namespace {
float clipTime(const AnimationClip& clip, float time) {
    // At 5 seconds a 2 second clip is sampled at 1 when it loops, and at its end, 2, when it does
    // not.
    return clip.loop ? std::fmod(time, clip.length) : std::min(time, clip.length);
}

void apply(Transform& t, AnimationCurve::Property property, Vector3 value) {
    switch (property) {
    case AnimationCurve::Property::Position:
        t.localPosition = value;
        break;
    case AnimationCurve::Property::Rotation:
        t.localRotation = Quaternion::Euler(value);
        break;
    case AnimationCurve::Property::Scale:
        t.localScale = value;
        break;
    }
}
} // namespace

// Writes the sampled curves into their targets. Needs a valid current state, which advance checks
// just before the call. A target that no longer exists is skipped.
void Animator::pose() {
    const auto& from = bindings_[static_cast<std::size_t>(current_.state)];
    const AnimationClip& fromClip = controller_->states[static_cast<std::size_t>(current_.state)].clip;
    const float fromTime = clipTime(fromClip, current_.time);
    if (next_.state < 0) {
        for (auto& b : from) {
            if (Transform* t = b.target.get())
                apply(*t, b.curve->property, b.curve->sample(fromTime));
        }
        return;
    }
    const auto& to = bindings_[static_cast<std::size_t>(next_.state)];
    const AnimationClip& toClip = controller_->states[static_cast<std::size_t>(next_.state)].clip;
    const float toTime = clipTime(toClip, next_.time);
    // The share of the new state: 0.1 seconds into a transition of 0.25 gives 0.4.
    const float weight = transitionDuration_ > 0 ? Clamp01(transitionTime_ / transitionDuration_) : 1.0f;
    for (auto& b : from) {
        Transform* t = b.target.get();
        if (!t)
            continue;
        Vector3 value = b.curve->sample(fromTime);
        // Curves are paired by target and property. One with no partner in the new clip keeps its
        // full value until the transition ends.
        auto same = std::find_if(to.begin(), to.end(), [&](const Binding& o) {
            return o.target == b.target && o.curve->property == b.curve->property;
        });
        if (same != to.end())
            value = Vector3::Lerp(value, same->curve->sample(toTime), weight);
        apply(*t, b.curve->property, value);
    }
    for (auto& b : to) {
        Transform* t = b.target.get();
        if (!t)
            continue;
        // Paired curves were written by the loop above; writing them again would undo the blend. A
        // curve found only in the new clip applies in full from the start.
        const bool blended = std::any_of(from.begin(), from.end(), [&](const Binding& o) {
            return o.target == b.target && o.curve->property == b.curve->property;
        });
        if (!blended)
            apply(*t, b.curve->property, b.curve->sample(toTime));
    }
}

void Animator::advance(float seconds) {
    if (!controller_ || current_.state < 0)
        return;
    // Scales the clip clocks and the transition clock alike, so a speed of 0 halts both while
    // transitions can still start.
    seconds *= speed;
    // Kept for two reasons: comparing it shows whether a callback has set another controller, and
    // owning it keeps the transition and clips in use alive until this call ends.
    const auto controller = controller_;
    // Transitions of no duration chain within the frame, a few at most, so that a loop of them in
    // content cannot hang the frame.
    for (int hops = 0; hops < 8 && next_.state < 0 && controller_ == controller; ++hops) {
        const AnimatorTransition* transition = nextTransition();
        if (!transition)
            break;
        begin(*transition);
    }
    if (controller_ != controller || current_.state < 0)
        return;
    // During a transition both states are stepped, so the old clip goes on playing and firing
    // events while it fades.
    step(current_, seconds);
    if (controller_ != controller)
        return;
    if (next_.state >= 0) {
        step(next_, seconds);
        if (controller_ != controller)
            return;
        transitionTime_ += seconds;
        // The new state has already been stepped for this frame, so becoming current costs it no
        // time.
        if (transitionTime_ >= transitionDuration_)
            finishTransition();
        if (controller_ != controller || current_.state < 0)
            return;
    }
    pose();
}

} // namespace tromo::platform
