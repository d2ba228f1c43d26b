#pragma once

// Typed accessors over a few preference entries, all through platform::services().preferences.
// Without a preferences service every read gives the absent value and every write is dropped; both
// are logged.

#include <string>
#include <string_view>

namespace tromo {
class Tile;
}

namespace tromo::Utils {

// The app version the user chose to skip; "" when none.
std::string skipVersion();
void setSkipVersion(std::string_view version);

// Whether the AR views run in landscape.
bool ARLandscape();
void setARLandscape(bool landscape);

// Whether the AR tutorial is still to be shown. NOTE: The entry holds 1 once the tutorial is done, so
// this reads true while it holds 0, and setARTutorial(false) stores 1.
bool ARTutorial();
void setARTutorial(bool show);

// True once a birth date has been confirmed.
bool didShowBirthDayPopup();

// Records whether the tile of this tile's SKU wears its gold outfit. Nothing happens for a missing tile
// or one without SKU text.
void saveFindTheGoldOutfit(const Tile* tile, bool isGold);

// True until a value (either) has been stored for the tile's SKU; also true for a missing tile and when
// the stored text is missing or unreadable.
bool isGoldFirstClaimed(const Tile* tile);

// The stored value for the tile's SKU; false whenever the tile, the stored text or the entry is
// missing, or the text is unreadable.
bool isFindTheGoldModOutfit(const Tile* tile);

} // namespace tromo::Utils
