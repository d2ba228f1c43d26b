/*
 * Counts down each frame and starts the sleigh's flight when the time runs out.
 */
#include "home/SantaSleighFliesEvent.h"

#include "home/Sleigh.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Time.h"

namespace tromo {

using namespace platform;

void SantaSleighFliesEvent::bind(TypeBuilder<SantaSleighFliesEvent>& b) {
    bindBase(b);
    b.TROMO_FIELD(sleighAnimation).TROMO_FIELD(sleighAnimationInterval);
}

void SantaSleighFliesEvent::LateUpdate() {
    sleighAnimationInterval -= Time::deltaTime();
    if (sleighAnimationInterval > 0)
        return;
    // The interval is read anew at each flight, so a changed record counts from the next one;
    // without a record the default applies.
    sleighAnimationInterval = eventInfo_ ? eventInfo_->interval : EventInfo{}.interval;
    if (Sleigh* sleigh = sleighAnimation.get())
        sleigh->fly();
}

} // namespace tromo
