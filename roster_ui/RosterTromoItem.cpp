/*
 * Writes a feature's texts into its row and switches on lock marks; SetTromo and SetIndex work
 * independently, so their order is free.
 */
#include "roster_ui/RosterTromoItem.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace tromo {

using namespace platform;

void RosterTromoItem::bind(TypeBuilder<RosterTromoItem>& b) {
    b.TROMO_FIELD(titleTxt).TROMO_FIELD(descTxt).TROMO_FIELD(baseTxt).TROMO_FIELD(lockObjects);
}

void RosterTromoItem::SetTromo(const MasterTileTromo& tromo) {
    if (Text* t = titleTxt.get())
        t->setText(tromo.Title);
    if (Text* t = descTxt.get()) {
        std::string joined;
        for (const std::string& line : tromo.Descs)
            joined += (joined.empty() ? "" : "\n") + line;
        t->setText(std::move(joined));
    }
    // A base of 0 or less leaves the text blank.
    if (Text* t = baseTxt.get())
        t->setText(tromo.Base > 0 ? std::to_string(tromo.Base) : std::string());
}

void RosterTromoItem::SetIndex(int idx) {
    // Negative values become 0 before the unsigned cast, which would otherwise make them huge.
    // With three marks, -1 shows none and 5 shows three.
    const auto shown = std::min<std::size_t>(static_cast<std::size_t>(std::max(idx, 0)), lockObjects.size());
    for (std::size_t i = 0; i < shown; ++i)
        if (GameObject* lock = lockObjects[i].get())
            lock->SetActive(true);
}

} // namespace tromo
