/*
 * Writes one mod into a row's texts and icon, skipping those the template does not have, and works
 * out the code text the row shows.
 */
#include "roster_ui/ModsDetailsPopupItem.h"

#include "platform/engine/Fields.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;

std::function<std::string(std::string_view)> ModsDetailsPopupItem::modIcon;

void ModsDetailsPopupItem::bind(TypeBuilder<ModsDetailsPopupItem>& b) {
    b.TROMO_FIELD(iconImage).TROMO_FIELD(NameTMP).TROMO_FIELD(idTMP).TROMO_FIELD(DescTMP);
}

std::string modIdText(const Mod& mod) {
    return mod._id >= 1 ? std::to_string(mod._id) : std::string();
}

std::string modCodeText(const Mod& mod) {
    // A ModID of "A1" wins over _id 7; with ModID empty the text is "7", and with _id 0 too it is
    // empty.
    return !mod.ModID.empty() ? mod.ModID : modIdText(mod);
}

void ModsDetailsPopupItem::init(const Mod& mod) {
    if (Text* name = NameTMP.get())
        name->setText(mod.Name);
    if (Text* id = idTMP.get())
        id->setText(modCodeText(mod));
    if (Text* desc = DescTMP.get())
        desc->setText(mod.Description);
    // Calling an empty std::function throws, hence the test of modIcon before its use.
    if (Image* icon = iconImage.get(); icon && modIcon) {
        if (std::string sprite = modIcon(mod.MOD_TYPE()); !sprite.empty())
            icon->sprite = std::move(sprite);
    }
}

} // namespace tromo
