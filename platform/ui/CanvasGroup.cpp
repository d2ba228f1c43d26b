/*
 * Computes the fading and blocking that canvas groups impose on an object by folding their
 * settings from the top down. effectOn() collects the ancestors, applyOwn() goes through one
 * object's enabled groups and applyTo() adds a single group.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/engine/GameObject.h"

#include <vector>

namespace tromo::platform {

CanvasGroup::Effect CanvasGroup::applyTo(Effect inherited) const {
    if (ignoreParentGroups)
        inherited = {};
    // Half alpha under half alpha gives 0.25.
    inherited.alpha *= alpha;
    inherited.interactable = inherited.interactable && interactable;
    inherited.blocksRaycasts = inherited.blocksRaycasts && blocksRaycasts;
    return inherited;
}

CanvasGroup::Effect CanvasGroup::applyOwn(const GameObject& object, Effect inherited) {
    for (auto& c : object.components()) {
        const auto* group = dynamic_cast<const CanvasGroup*>(c.get());
        if (group && group->enabled())
            inherited = group->applyTo(inherited);
    }
    return inherited;
}

CanvasGroup::Effect CanvasGroup::effectOn(const GameObject& object) {
    // Gather from the object upwards, stopping at a group that ignores what is above it.
    std::vector<const GameObject*> chain;
    for (const GameObject* o = &object; o; o = o->parent()) {
        chain.push_back(o);
        const auto* group = o->GetComponent<CanvasGroup>();
        // The object was added before this test, so the group that stops the climb still counts
        // itself.
        if (group && group->enabled() && group->ignoreParentGroups)
            break;
    }
    Effect effect;
    // The chain starts at the object, so it is read backwards to apply the ancestors first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        effect = applyOwn(**it, effect);
    return effect;
}

} // namespace tromo::platform
