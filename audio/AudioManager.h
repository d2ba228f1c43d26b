#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo {

// Music and sound effects.
class AudioManager : public platform::Component {
    TROMO_COMPONENT(AudioManager)
public:
    bool isInitialized = false;

    static platform::Ref<AudioManager> Instance;

    // Starts the audio system once; the callback (if any) runs when it is ready.
    platform::RoutineHandle startInit(std::function<void()> finishCallback = {});

protected:
    void Awake() override;
};

} // namespace tromo
