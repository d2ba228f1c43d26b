/*
 * Passes each pointer click to the shared AudioManager as one fixed effect.
 */
#include "audio/OnClickSound.h"

#include "audio/AudioManager.h"
#include "data/Definitions.h"
#include "platform/engine/Fields.h"

namespace tromo {

void OnClickSound::bind(platform::TypeBuilder<OnClickSound>&) {}

void OnClickSound::OnPointerClick(platform::PointerEventData&) {
    // Without an AudioManager instance the click does nothing.
    if (AudioManager* audio = AudioManager::Instance.get())
        audio->playSoundEffect(AUDIO::PUSH_SCREEN);
}

} // namespace tromo
