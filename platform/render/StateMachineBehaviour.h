#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace tromo::platform {

class Animator;
struct AnimatorStateInfo;

// Code attached to states of an animator controller (by type name in the controller's "behaviours").
// Each animator makes its own instances when it takes a controller. Enter runs when a transition into
// the state begins; exit when the animator has fully left the state.
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}

    using Factory = std::function<std::unique_ptr<StateMachineBehaviour>()>;
    // The behaviour types controllers may name; registered once per program, like component types.
    template <class T> static void add(std::string name) {
        factories()[std::move(name)] = [] { return std::make_unique<T>(); };
    }
    // A new behaviour of the named type, or null for a name never registered.
    static std::unique_ptr<StateMachineBehaviour> create(std::string_view name);

private:
    static std::map<std::string, Factory, std::less<>>& factories();
};

} // namespace tromo::platform
