/*
 * Shows the registration tutorial, records it as seen and fits its canvas to the screen in each
 * Update. Create returns the loading routine so that a caller can tell whether the tutorial is
 * still on its way.
 */
#include "registration/TutorialRegisterPopup.h"

#include "data/PlayerPrefConstants.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Services.h"
#include "platform/store/Preferences.h"
#include "platform/ui/CanvasScaler.h"

namespace tromo {

using namespace platform;

void TutorialRegisterPopup::bind(TypeBuilder<TutorialRegisterPopup>& b) {
    bindBase(b);
    b.TROMO_FIELD(canvasScaler).TROMO_METHOD(onCloseClicked);
}

RoutineHandle TutorialRegisterPopup::Create() {
    return GeneralCreate("TutorialRegisterPopup", [](GameObject&) {
        if (Preferences* prefs = services().preferences)
            prefs->setInt(PlayerPrefConstants::REGISTER_TILE_TUTORIAL, 1);
    });
}

void TutorialRegisterPopup::onCloseClicked() {
    Close();
}

void TutorialRegisterPopup::Update() {
    // Screens wider than the layout fit it by height, narrower ones by width.
    CanvasScaler* scaler = canvasScaler.get();
    // A height of zero would divide by zero. At 1080 by 1920 the ratio equals DESIGN_RATIO and the
    // match is 0; at 1536 by 2048 it is 0.75 and the match is 1.
    if (scaler && Screen::height() > 0)
        scaler->matchWidthOrHeight =
            static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()) > DESIGN_RATIO ? 1.0f
                                                                                                      : 0.0f;
}

} // namespace tromo
