/*
 * Reads and writes a few app settings in the preferences store: integer flags, plain texts and one
 * JSON object that maps a SKU to its gold outfit choice. Access goes through preferences(), which
 * fetches the store anew each time, so nothing is cached here. The outfit functions first turn the
 * tile into a key with outfitKey() and then load the whole object with readOutfits(). Saving
 * changes one entry and writes the whole object back.
 */
#include "data/PreferenceAccessors.h"

#include "data/PlayerPrefConstants.h"
#include "data/Tile.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/store/Preferences.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace tromo::Utils {
namespace {

using platform::Log;
using Json = nlohmann::json;

// The result is null when there is no store, so callers must test it. The action completes the log
// line: "read" or "written".
platform::Preferences* preferences(std::string_view key, std::string_view action) {
    platform::Preferences* store = platform::services().preferences;
    if (!store) Log::warning("No preferences store: " + std::string(key) + " not " + std::string(action));
    return store;
}

// A result of 0 means a stored 0, a missing entry or no store; callers cannot tell these apart.
int readInt(std::string_view key) {
    platform::Preferences* store = preferences(key, "read");
    return store ? store->getInt(key, 0) : 0;
}

void writeInt(std::string_view key, int value) {
    if (platform::Preferences* store = preferences(key, "written")) store->setInt(key, value);
}

std::string readString(std::string_view key) {
    platform::Preferences* store = preferences(key, "read");
    return store ? store->getString(key, "") : std::string();
}

// The outfit entries, or nothing when the stored text is not a JSON object of booleans (logged). A
// missing or empty entry reads as an empty object.
std::optional<Json> readOutfits() {
    const std::string text = readString(PlayerPrefConstants::FIND_THE_GOLD_OUTFITS);
    // A missing store also ends here, because readString() gives "" for it.
    if (text.empty()) return Json::object();
    // With exceptions off, malformed text yields a discarded value, which is not an object and so
    // takes the unreadable path below.
    Json outfits = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    bool readable = outfits.is_object();
    if (readable) {
        // One value of another type rejects the whole object: {"A":true,"B":1} gives nothing, not
        // just A. isFindTheGoldModOutfit() relies on this, since get<bool>() would throw on a
        // number.
        for (const auto& item : outfits.items()) {
            if (!item.value().is_boolean()) {
                readable = false;
                break;
            }
        }
    }
    if (!readable) {
        Log::warning("Unreadable " + std::string(PlayerPrefConstants::FIND_THE_GOLD_OUTFITS) +
                     " entry ignored");
        return std::nullopt;
    }
    return outfits;
}

// NOTE: A tile without SKU text is treated like a missing tile: every such tile would otherwise share
// the one entry under "".
std::optional<std::string> outfitKey(const Tile* tile) {
    if (!tile) return std::nullopt;
    std::string sku = tile->getSKU();
    if (sku.empty()) {
        Log::warning("Find-the-gold outfit: tile " + tile->_id + " has no SKU");
        return std::nullopt;
    }
    return sku;
}

} // namespace

std::string skipVersion() {
    return readString(PlayerPrefConstants::SKIP_VERSION);
}

void setSkipVersion(std::string_view version) {
    if (platform::Preferences* store = preferences(PlayerPrefConstants::SKIP_VERSION, "written"))
        store->setString(PlayerPrefConstants::SKIP_VERSION, version);
}

bool ARLandscape() {
    return readInt(PlayerPrefConstants::AR_LANDSCAPE) != 0;
}

void setARLandscape(bool landscape) {
    writeInt(PlayerPrefConstants::AR_LANDSCAPE, landscape ? 1 : 0);
}

bool ARTutorial() {
    return readInt(PlayerPrefConstants::AR_TUTORIAL) == 0;
}

void setARTutorial(bool show) {
    writeInt(PlayerPrefConstants::AR_TUTORIAL, show ? 0 : 1);
}

bool didShowBirthDayPopup() {
    return !readString(PlayerPrefConstants::USER_BIRTHDAY).empty();
}

void saveFindTheGoldOutfit(const Tile* tile, bool isGold) {
    const std::optional<std::string> key = outfitKey(tile);
    if (!key) return;
    // Unreadable text counts as an empty object here, so the save still goes through and replaces
    // that text.
    Json outfits = readOutfits().value_or(Json::object());
    outfits[*key] = isGold;
    // Replacement keeps an SKU with ill-formed UTF-8 from failing the write.
    const std::string text = outfits.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (platform::Preferences* store = preferences(PlayerPrefConstants::FIND_THE_GOLD_OUTFITS, "written"))
        store->setString(PlayerPrefConstants::FIND_THE_GOLD_OUTFITS, text);
}

bool isGoldFirstClaimed(const Tile* tile) {
    const std::optional<std::string> key = outfitKey(tile);
    if (!key) return true;
    const std::optional<Json> outfits = readOutfits();
    return !outfits || !outfits->contains(*key);
}

bool isFindTheGoldModOutfit(const Tile* tile) {
    const std::optional<std::string> key = outfitKey(tile);
    if (!key) return false;
    const std::optional<Json> outfits = readOutfits();
    if (!outfits) return false;
    const auto entry = outfits->find(*key);
    return entry != outfits->end() && entry->get<bool>();
}

} // namespace tromo::Utils
