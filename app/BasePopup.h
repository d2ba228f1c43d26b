#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/content/ContentCatalogue.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo {

// The base of every dialog: a self-contained object with its own canvas, made from a content template
// named after its class, drawn in front of everything, destroyed when closed.
class BasePopup : public platform::Component {
public:
    // The back key may close this popup.
    bool isRemoveOnBackKey = true;

    // The long-lived component that hosts popup creations: the asset manager, which fills the slot
    // when it wakes (the shell sits below it).
    static platform::Ref<platform::Component> creationHost;

    // Creates a popup from the template under `key` and hands the new object to the callback. The
    // creation runs as a routine hosted by `creationHost`, so it survives the scene that asked for it;
    // stopping the returned routine before the template has arrived cancels the creation.
    static platform::RoutineHandle GeneralCreate(std::string key, std::function<void(platform::GameObject&)> callback);
    // Starts loading a popup's template ahead of its first use, so that it opens without a wait; a key the
    // catalogue lacks is left alone, there being nothing to gain from a load that can only fail.
    static void preLoadPopup(const std::string& key);

    virtual void Close();

protected:
    void Start() override;
    static void DestroyPopup(BasePopup* popup);

    template <class T>
    static void bindBase(platform::TypeBuilder<T>& b) {
        b.field("isRemoveOnBackKey", &BasePopup::isRemoveOnBackKey);
        b.method("Close", &BasePopup::Close);
    }
};

} // namespace tromo
