/*
 * Joins the demo tiles, reached through one process-wide callback, with the roster's own tiles,
 * and counts over the result. The callback is asked anew on each call, and both a missing callback
 * and a null answer give no demo tiles.
 */
#include "data/Roster.h"

#include "data/NameMatching.h"

namespace tromo {
namespace {

Roster::DemoTilesSource& demoTilesSource() {
    static Roster::DemoTilesSource source;
    return source;
}

} // namespace

void Roster::setDemoTilesSource(DemoTilesSource source) {
    demoTilesSource() = std::move(source);
}

std::vector<Tile> Roster::AllTiles() const {
    static const std::vector<Tile> none;
    const std::vector<Tile>* demo = demoTilesSource() ? demoTilesSource()() : nullptr;
    return AllTiles(demo ? *demo : none);
}

std::vector<Tile> Roster::AllTiles(const std::vector<Tile>& demoTiles) const {
    std::vector<Tile> all;
    all.reserve(demoTiles.size() + Tiles.size());
    all.insert(all.end(), demoTiles.begin(), demoTiles.end());
    all.insert(all.end(), Tiles.begin(), Tiles.end());
    return all;
}

int Roster::CountByLevel(LEVEL level) const {
    int count = 0;
    // The loop keeps the returned temporary list alive until it ends.
    for (const Tile& tile : AllTiles()) {
        if (!tile.isDemoRoster && Utils::playerLevelFromString(tile.Level) == level)
            ++count;
    }
    return count;
}

} // namespace tromo
