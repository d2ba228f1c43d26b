#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo::platform {

// Fades and disables a whole subtree: alphas multiply and the two switches combine with "and" down the
// hierarchy, until a group that ignores its parents.
class CanvasGroup : public Component {
    TROMO_COMPONENT(CanvasGroup)
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    struct Effect {
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    // The combined effect of the enabled groups on the object and above it.
    static Effect effectOn(const GameObject& object);
    // The effect below `object`, given the effect of everything above it.
    static Effect applyOwn(const GameObject& object, Effect inherited);
    // The effect below this group, given the effect above it.
    Effect applyTo(Effect inherited) const;
};

} // namespace tromo::platform
