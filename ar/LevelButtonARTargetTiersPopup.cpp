/*
 * Fills one entry of the level popup, keeping the level in the component even when the label or
 * image reference is empty.
 */
#include "ar/LevelButtonARTargetTiersPopup.h"

#include "data/NameMatching.h"
#include "platform/engine/Fields.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;

void LevelButtonARTargetTiersPopup::bind(TypeBuilder<LevelButtonARTargetTiersPopup>& b) {
    b.TROMO_FIELD(levelTxt).TROMO_FIELD(levelBGImg).TROMO_FIELD(level);
}

void LevelButtonARTargetTiersPopup::show(LEVEL shown, Color background) {
    level = shown;
    if (Text* label = levelTxt.get())
        label->text = std::string(Utils::playerLevelToStr(shown));
    // Tested apart from the label, so an entry with only one of them still shows it.
    if (Image* image = levelBGImg.get())
        image->color = background;
}

} // namespace tromo
