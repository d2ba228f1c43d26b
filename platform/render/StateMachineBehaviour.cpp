/*
 * Keeps a table from behaviour names to factories, from which create() makes a new instance per
 * call.
 */
#include "platform/render/StateMachineBehaviour.h"

namespace tromo::platform {

std::map<std::string, StateMachineBehaviour::Factory, std::less<>>& StateMachineBehaviour::factories() {
    // Built on first use, so registrations made during static initialisation find it ready.
    static std::map<std::string, Factory, std::less<>> registered;
    return registered;
}

std::unique_ptr<StateMachineBehaviour> StateMachineBehaviour::create(std::string_view name) {
    auto it = factories().find(name);
    return it == factories().end() ? nullptr : it->second();
}

} // namespace tromo::platform
