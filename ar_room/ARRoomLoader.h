#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo {

class ARRoomManager;
class LoadingPanel;

// Opens the AR room behind the loading panel: the configuration, then the room's figure, then the room.
class ARRoomLoader : public platform::Component {
    TROMO_COMPONENT(ARRoomLoader)
public:
    enum class LOAD_AR_ROOM_STATE : int {
        STARTUP = 0,
        CONFIGS = 1,
        AR_ROOM_INIT = 2,
        SCREEN = 3,
        DONE = 4,
    };

    platform::Ref<LoadingPanel> loadingPanel;
    platform::Ref<ARRoomManager> arRoom;
    LOAD_AR_ROOM_STATE _currentState = LOAD_AR_ROOM_STATE::STARTUP;
    platform::RoutineHandle loadingCoroutine;

    LOAD_AR_ROOM_STATE currentState() const { return _currentState; }
    // Enters the state: the bar moves to its share, then the state's work starts.
    void currentState(LOAD_AR_ROOM_STATE state);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    platform::Routine finishing();
};

} // namespace tromo
