/*
 * Registers one orientation's control references, through which ARRoomManager shows the buttons,
 * sets texts and reads the scale slider.
 */
#include "ar_room/TromoAnywhereUI.h"

#include "platform/engine/Fields.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace tromo {

void TromoAnywhereUI::bind(platform::TypeBuilder<TromoAnywhereUI>& b) {
    b.TROMO_FIELD(placeButtonObject).TROMO_FIELD(choosePlayerButtonObject).TROMO_FIELD(placeText);
    b.TROMO_FIELD(notes).TROMO_FIELD(scaleSlider);
}

} // namespace tromo
