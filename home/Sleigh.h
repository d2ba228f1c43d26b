#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/tween/Tween.h"

namespace tromo::platform {
class AudioSource;
}

namespace tromo {

// The sleigh that crosses the home screen: its flight, and the music it ducks while it flies. The music
// goes back to the user's setting when the flight ends, also when the sleigh goes mid-flight.
class Sleigh : public platform::Component {
    TROMO_COMPONENT(Sleigh)
public:
    platform::Ref<platform::AudioSource> bellsSFX;
    platform::Ref<platform::AudioSource> santaHoHoSFX;
    // The flight: from `fromX` to `toX` (the sleigh's anchored x) in `flightSeconds`, the bells at the
    // start and the voice half-way.
    float fromX = -900;
    float toX = 900;
    float flightSeconds = 6;

    // Starts the flight again from its beginning.
    void fly();
    bool isFlying() const { return flight_.isActive(); }

    void onStartAnim();
    void onEndAnim();
    void startBellSFX();
    void startHoHoHoSFX();

protected:
    void OnDestroy() override;

private:
    platform::Tween flight_;
};

} // namespace tromo
