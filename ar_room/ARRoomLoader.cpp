/*
 * Opens the room as a chain of states in which the end of one step enters the next. Start enters
 * CONFIGS, whose callback enters AR_ROOM_INIT, whose callback enters SCREEN, which starts the
 * finishing routine; that enters DONE, waits and asks the room to start. The callbacks hold a Ref
 * to the loader and check it, since the loader may be gone when a load ends. Once the room reports
 * back, the loading panel and the loader's own object are destroyed.
 */
#include "ar_room/ARRoomLoader.h"

#include "app/LoadingPanel.h"
#include "ar_room/ARRoomManager.h"
#include "data/ConfigManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"

namespace tromo {

using namespace platform;

namespace {
constexpr float kSliderSeconds = 1;
constexpr float kStates = 3;
} // namespace

void ARRoomLoader::bind(TypeBuilder<ARRoomLoader>& b) {
    b.TROMO_FIELD(loadingPanel).TROMO_FIELD(arRoom);
}

void ARRoomLoader::Start() {
    currentState(LOAD_AR_ROOM_STATE::CONFIGS);
}

void ARRoomLoader::currentState(LOAD_AR_ROOM_STATE state) {
    _currentState = state;
    if (LoadingPanel* panel = loadingPanel.get())
        panel->SetSliderValue((static_cast<float>(state) + 1) / kStates, kSliderSeconds);
    Ref<ARRoomLoader> self(this);
    switch (state) {
    case LOAD_AR_ROOM_STATE::CONFIGS:
        ConfigManager::LoadLocalConfigAsync([self] {
            if (ARRoomLoader* loader = self.get())
                loader->currentState(LOAD_AR_ROOM_STATE::AR_ROOM_INIT);
        });
        break;
    case LOAD_AR_ROOM_STATE::AR_ROOM_INIT:
        if (ARRoomManager* room = arRoom.get())
            room->AsyncInit([self] {
                if (ARRoomLoader* loader = self.get())
                    loader->currentState(LOAD_AR_ROOM_STATE::SCREEN);
            });
        break;
    case LOAD_AR_ROOM_STATE::SCREEN:
        loadingCoroutine = StartRoutine(finishing());
        break;
    default:
        break;
    }
}

Routine ARRoomLoader::finishing() {
    currentState(LOAD_AR_ROOM_STATE::DONE);
    // The wait is as long as the slide asked for through kSliderSeconds, so the bar has time to
    // move before the room starts.
    co_await seconds(1);
    ARRoomManager* room = arRoom.get();
    if (!room)
        co_return;
    room->startRoom([self = Ref<ARRoomLoader>(this)] {
        ARRoomLoader* loader = self.get();
        if (!loader)
            return;
        Engine& engine = Engine::current();
        if (LoadingPanel* panel = loader->loadingPanel.get())
            engine.Destroy(&panel->gameObject());
        engine.Destroy(&loader->gameObject());
    });
}

void ARRoomLoader::OnDestroy() {
    StopRoutine(loadingCoroutine);
}

} // namespace tromo
