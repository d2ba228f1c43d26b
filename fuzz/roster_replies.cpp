// Replies of the roster API (roster, redeem, tile update, tile lookup, error objects): reading never
// throws, and what a tile derives from its members (SKU, mods) is safe to ask.
#include "data/Roster.h"
#include "fuzz/FuzzCheck.h"
#include "platform/json/JsonMapper.h"
#include "roster_api/RosterManager.h"

namespace {

void derive(const tromo::Tile& tile) {
    tile.getSKU();
    tile.splitedSKU_strs();
    tile.isFirstMint();
    tile.isMVP();
    tile.isAutograph();
    tile.isFindTheGold();
    tile.registeredDateTime();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tromo;
    using platform::parseRecord;
    using platform::toJsonText;
    using tromo::fuzz::check;
    const std::string_view text = tromo::fuzz::textOf(data, size);
    if (const auto roster = parseRecord<Roster>(text)) {
        for (const Tile& tile : roster->AllTiles())
            derive(tile);
        check(parseRecord<Roster>(toJsonText(*roster)).has_value(), "a roster reads back");
    }
    if (const auto redeem = parseRecord<RedeemResult>(text)) {
        if (redeem->Tile)
            derive(*redeem->Tile);
        if (redeem->tile)
            derive(*redeem->tile);
    }
    if (const auto tile = parseRecord<Tile>(text))
        derive(*tile);
    parseRecord<RosterManager::TileInfo>(text);
    parseRecord<APIError>(text);
    return 0;
}
