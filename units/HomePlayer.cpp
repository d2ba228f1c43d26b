/*
 * Fires a random animator trigger whenever the countdown has run out and the animator is back in
 * Idle.
 */
#include "units/HomePlayer.h"

#include "data/RandomHelper.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Time.h"

#include <string>

namespace tromo {

void HomePlayer::bind(platform::TypeBuilder<HomePlayer>& b) {
    b.TROMO_FIELD(animator).TROMO_FIELD(idleTriggerInterval);
}

void HomePlayer::Start() {
    playNext();
}

void HomePlayer::Update() {
    idleTriggerInterval -= platform::Time::deltaTime();
    if (idleTriggerInterval < 0)
        playNext();
}

void HomePlayer::playNext() {
    if (!animator || !animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"))
        return;
    // Only a started move resets the countdown. After a move of 3 seconds it stands near -2, so
    // the next move starts on the first Update that sees Idle.
    idleTriggerInterval = 1;
    animator->SetTrigger("anim" + std::to_string(RandomHelper::Range(1, 7)));
}

} // namespace tromo
