#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"
#include "units/LoadPlayerOperationHandle.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tromo {

// The figure templates loaded for the figures of a scene, shared by name: two box figures showing the
// same player load its template once. A load without users is released 10 seconds after its last user
// let go (or died), so a figure hidden and shown again in quick succession is not loaded twice. The
// figures' multi-step set-ups run on this manager's object, which outlives any one figure.
//
// One lives in a scene; the AR view's asset manager sits on one, and any other scene gets one made on
// first use (shared()). Destroying it releases every load.
class PlayerLoadManager : public platform::Component {
    TROMO_COMPONENT(PlayerLoadManager)
public:
    using HandlePtr = std::shared_ptr<LoadPlayerOperationHandle>;

    // Player names with a load, in the order of their first request.
    std::vector<std::string> loaderNames;
    std::map<std::string, HandlePtr, std::less<>> loadPlayerHandlers;

    static platform::Ref<PlayerLoadManager> instance;
    // The instance, made on an object of its own in the active scene when there is none.
    static PlayerLoadManager& shared();

    // The shared load of the template `playerName`, started when there is none yet; `obj` (when given)
    // becomes one of its users, and its life time starts over.
    HandlePtr getLoadPlayerHandle(const std::string& playerName, platform::Object* obj);
    std::vector<HandlePtr> getLoadPlayerOperationHandlesByObjectRef(const platform::Object& objRef) const;
    // Takes `obj` off the users of every load.
    void removeUser(const platform::Object& obj);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};

} // namespace tromo
