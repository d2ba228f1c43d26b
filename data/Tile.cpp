/*
 * Turns a tile's design fields into SKU text and back, answers questions about its mods, and maps
 * the record to and from JSON. An assigned SKU wins over a built one; checkSKU reads its field
 * through getSKU, while InitBySKU splits the text it is given. The mod questions share one scan of
 * the optional list. Reading and writing JSON each go through a tromoJsonFields overload, and the
 * member names in the two have to match for a record to survive a round trip.
 */
#include "data/Tile.h"

#include "data/ConfigManager.h"
#include "data/DateText.h"
#include "data/Definitions.h"
#include "data/NameMatching.h"

#include <cctype>
#include <charconv>

namespace tromo {
namespace {

// "S1" for an empty series and for numbers below 2, else "S" and the series. NOTE: a series that is not
// a decimal number (the roster API sends decimal text) counts as series 1.
std::string seriesText(const std::string& series) {
    int number = 0;
    const char* end = series.data() + series.size();
    const auto [ptr, ec] = std::from_chars(series.data(), end, number);
    // The whole text has to be consumed: "2b" parses as 2 but stops before the end, so it gives
    // "S1". "02" passes and keeps its zero, giving "S02".
    if (series.empty() || ec != std::errc() || ptr != end || number < 2)
        return "S1";
    return "S" + series;
}

// The result has at least one field, so callers may use fields[0] unchecked. Empty text gives one
// empty field, and "A__B" gives "A", "" and "B".
std::vector<std::string> splitAt(std::string_view text, char separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t next = text.find(separator, start);
        fields.emplace_back(
            text.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start));
        if (next == std::string_view::npos)
            break;
        start = next + 1;
    }
    return fields;
}

// "S12b3" gives "12"; text without a digit gives an empty string. The casts are needed because
// std::isdigit is undefined for negative char values.
std::string firstDigitRun(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    std::size_t j = i;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
        ++j;
    return std::string(text.substr(i, j - i));
}

} // namespace

std::string Tile::getSKU() const {
    if (!SKU.empty() && SKU != UNASSIGNED_SKU)
        return SKU;
    // NOTE: a tile with no player, season or level names no design; the series text alone ("S1") would
    // make every such tile share one preference key, so it has no SKU text at all.
    if (Player.empty() && Season.empty() && Level.empty())
        return {};
    std::string joined;
    // Empty parts are skipped so that no separator is doubled or left at an end. The series part
    // is never empty: a tile with only the season "2020-21" joins to "2020-21_S1".
    for (const std::string& part : {Player, Season, seriesText(Series), Level}) {
        if (part.empty())
            continue;
        if (!joined.empty())
            joined += '_';
        joined += part;
    }
    // The joining underscores become "-" as well, so a built SKU never splits into fields.
    return Utils::simpleString(joined, "-");
}

std::vector<std::string> Tile::splitedSKU_strs() const {
    return splitAt(getSKU(), '_');
}

// A built SKU has field 0 only, which is then its whole text, so for such a tile the season,
// series and level indexes answer false.
bool Tile::checkSKU(std::string_view text, SKU_INDEX index) const {
    const auto fields = splitedSKU_strs();
    const auto at = static_cast<std::size_t>(index);
    if (at >= fields.size())
        return false;
    return Utils::isStringContains(text, fields[at]);
}

bool Tile::InitBySKU(std::string_view sku) {
    if (sku.empty())
        return false;
    // Stored before the lookup, so the SKU stays on the tile even when no player configuration
    // matches and the result is false.
    SKU = std::string(sku);
    const auto fields = splitAt(sku, '_');
    const PlayerConfig* config = ConfigManager::getPlayerConfigByName(fields[0]);
    if (!config)
        return false;
    // Takes the configuration's own spelling of the name rather than the text in the SKU.
    Player = config->NAME;
    if (fields.size() == 1)
        return true;
    // A shorter SKU leaves the later members at their earlier values. With four fields, "S2" in
    // the third sets Series to "2", and a third field without digits empties it; fields after the
    // fourth are ignored.
    Season = fields[1];
    if (fields.size() >= 3)
        Series = firstDigitRun(fields[2]);
    if (fields.size() >= 4)
        Level = fields[3];
    return true;
}

bool Tile::hasModType(std::string_view type) const {
    if (!Mods)
        return false;
    for (const Mod& mod : *Mods) {
        if (mod.MOD_TYPE() == type)
            return true;
    }
    return false;
}

bool Tile::isFirstMint() const {
    return hasModType(MOD_TYPE::FIRST_MINT);
}
bool Tile::isMVP() const {
    return hasModType(MOD_TYPE::MVP_MOD);
}
bool Tile::isAutograph() const {
    return hasModType(MOD_TYPE::AUTOGRAPH) || hasModType(MOD_TYPE::FOUNDER_AUTOGRAPH);
}
bool Tile::isFindTheGold() const {
    return hasModType(MOD_TYPE::FIND_THE_GOLD);
}

Utils::DateTime Tile::registeredDateTime() const {
    return Utils::parseDateTime(DateRegistered).value_or(Utils::DateTime::min());
}

void tromoJsonFields(platform::json_detail::Reader& reader, const nlohmann::json& object, Tile& record) {
    reader.member(object, "_id", record._id);
    reader.member(object, "Player", record.Player);
    reader.member(object, "Level", record.Level);
    reader.member(object, "Barcode", record.Barcode);
    reader.member(object, "Season", record.Season);
    reader.member(object, "Series", record.Series);
    reader.member(object, "SKU", record.SKU);
    reader.member(object, "Favorite", record.Favorite);
    reader.member(object, "Mods", record.Mods);
    // Only a "Mods" key that is present and null clears the list; an absent key fails the first
    // test and is not reset here.
    if (const auto mods = object.find("Mods"); mods != object.end() && mods->is_null())
        record.Mods.reset();
    reader.member(object, "CP", record.CP);
    reader.member(object, "Type", record.Type);
    reader.member(object, "Team", record.Team);
    reader.member(object, "DateRegistered", record.DateRegistered);
    reader.member(object, "isDemoRoster", record.isDemoRoster);
}

void tromoJsonFields(platform::json_detail::Writer& writer, const Tile& record) {
    writer.member("_id", record._id);
    writer.member("Player", record.Player);
    writer.member("Level", record.Level);
    writer.member("Barcode", record.Barcode);
    writer.member("Season", record.Season);
    writer.member("Series", record.Series);
    writer.member("SKU", record.SKU);
    writer.member("Favorite", record.Favorite);
    writer.member("Mods", record.Mods);
    writer.member("CP", record.CP);
    writer.member("Type", record.Type);
    writer.member("Team", record.Team);
    writer.member("DateRegistered", record.DateRegistered);
    writer.member("isDemoRoster", record.isDemoRoster);
}

bool fromJson(const nlohmann::json& value, Tile& record, platform::JsonReport* report) {
    return platform::json_detail::Reader(report).read(value, record);
}

nlohmann::json toJson(const Tile& record) {
    return platform::json_detail::Writer::write(record);
}

} // namespace tromo
