#pragma once

#include "data/DateText.h"
#include "data/Mod.h"
#include "platform/json/JsonMapper.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tromo {

// The fields of an SKU split at "_".
enum class SKU_INDEX : int {
    SKU_PLAYER_NAME = 0,
    SKU_SEASON = 1,
    SKU_SERIES = 2,
    SKU_LEVEL = 3,
};

// One physical tile of the user's roster, as the roster API reports it. Texts that the reply leaves out
// stay empty, which the name helpers read as missing.
class Tile {
public:
    // The SKU text of a tile whose design has not been assigned yet.
    static constexpr std::string_view UNASSIGNED_SKU = "UNASSIGNED";

    // The tile's id at the roster API; sent as TileId in requests.
    std::string _id;
    std::string Player;
    // The level's text name ("ALL-STAR"); demo tiles carry "DEMO TESSELON".
    std::string Level;
    std::int32_t Barcode = 0;
    std::string Season;
    // The series number as decimal text.
    std::string Series;
    std::string SKU;
    bool Favorite = false;
    // The tile's mods. NOTE: an explicit null in a reply leaves this missing (not empty), and a missing
    // list answers false to every mod question.
    std::optional<std::vector<Mod>> Mods = std::vector<Mod>{};
    std::int32_t CP = 0;
    std::string Type;
    std::string Team;
    std::string DateRegistered;
    // Set by the app for demo tiles; never sent by the server.
    bool isDemoRoster = false;

    // The SKU as assigned, or one built from player, season, series and level:
    // "Player-A-2020-21-S2-ALL-STAR"; empty for a tile with none of player, season and level.
    std::string getSKU() const;
    // getSKU() split at every "_"; a built SKU has a single field.
    std::vector<std::string> splitedSKU_strs() const;
    // False when the split SKU has no field at the index, else loose containment of the text and that field.
    bool checkSKU(std::string_view text, SKU_INDEX index) const;
    // Fills the tile from an SKU ("Player_Season_S2_LEVEL") and the player configurations. False for an
    // empty SKU (nothing changes) and when no configuration matches the first field (the SKU is kept).
    bool InitBySKU(std::string_view sku);

    bool isFirstMint() const;
    bool isMVP() const;
    // An "Autograph" or a "Founder" mod.
    bool isAutograph() const;
    bool isFindTheGold() const;

    // DateRegistered read leniently (ISO 8601 and the other usual forms); a missing or unreadable date is
    // the earliest time point, so such tiles sort first.
    Utils::DateTime registeredDateTime() const;

private:
    bool hasModType(std::string_view type) const;
};

// The JSON mapping is written out rather than declared with TROMO_JSON_RECORD, because "Mods": null
// must leave the list missing instead of keeping its default.
void tromoJsonFields(platform::json_detail::Reader& reader, const nlohmann::json& object, Tile& record);
void tromoJsonFields(platform::json_detail::Writer& writer, const Tile& record);
bool fromJson(const nlohmann::json& value, Tile& record, platform::JsonReport* report = nullptr);
nlohmann::json toJson(const Tile& record);

} // namespace tromo
