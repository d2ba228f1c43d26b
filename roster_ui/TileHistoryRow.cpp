/*
 * Fills one history row, leaving the owner blank when it repeats the row filled before, so rows
 * must be filled from top to bottom.
 */
#include "roster_ui/TileHistoryRow.h"

#include "platform/engine/Fields.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;

std::string TileHistoryRow::previousUser;

void TileHistoryRow::bind(TypeBuilder<TileHistoryRow>& b) {
    b.TROMO_FIELD(bgImg).TROMO_FIELD(user).TROMO_FIELD(date).TROMO_FIELD(action);
}

void TileHistoryRow::SetValue(const RosterManager::TileInfo::TileHistory& history) {
    if (Text* t = user.get())
        t->setText(history.Owner != previousUser ? history.Owner : std::string());
    // Updated after the comparison: owners A, A, B show as A, blank, B.
    previousUser = history.Owner;
    if (Text* t = date.get())
        t->setText(history.Date);
    if (Text* t = action.get())
        t->setText(history.Action);
}

} // namespace tromo
