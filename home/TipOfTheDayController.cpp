/*
 * Shows the current tip when the panel starts and each new one as the tip manager announces it.
 * Both ways go through `showTip`, which sets the text and draws new pictures for the slots.
 * Without a tip manager the panel is left as the scene has it.
 */
#include "home/TipOfTheDayController.h"

#include "app/Utils.h"
#include "home/TipOfTheDayManager.h"
#include "platform/engine/Fields.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "roster_api/RosterManager.h"

namespace tromo {

using namespace platform;

void TipOfTheDayController::bind(TypeBuilder<TipOfTheDayController>& b) {
    b.TROMO_FIELD(textUI).TROMO_FIELD(images).TROMO_METHOD(OpenWebHomePage);
}

void TipOfTheDayController::Start() {
    TipOfTheDayManager* tips = TipOfTheDayManager::instance.get();
    if (!tips)
        return;
    tipChanged_ = tips->OnTipChanged.subscribe([this](const std::string& text) { showTip(text); });
    // The event reports only later changes, so the tip already chosen is fetched here; if there is
    // none yet, the label is emptied.
    showTip(tips->Message().value_or(std::string()));
}

void TipOfTheDayController::showTip(const std::string& text) {
    if (Text* label = textUI.get())
        label->text = text;
    const RosterManager* roster = RosterManager::instance.get();
    for (const Ref<Image>& slot : images) {
        Image* image = slot.get();
        if (!image || !roster)
            continue;
        // A slot stays clear until there is a picture to put in it.
        if (const PicturePtr picture = roster->getRandomTesselonSprite()) {
            // Each slot makes its own draw, so two may show the same picture. White shows the
            // picture in its own colours.
            image->sprite = picture->name;
            image->color = Color::white();
        }
    }
}

void TipOfTheDayController::OpenWebHomePage() {
    Utils::OpenWebHome();
}

} // namespace tromo
