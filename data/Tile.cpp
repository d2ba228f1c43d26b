#include "data/Tile.h"

namespace tromo {

std::string Tile::getSKU() const {
    if (!SKU.empty() && SKU != UNASSIGNED_SKU) return SKU;
    // FIXME: A tile without an assigned SKU gets one derived from its player configuration; that
    // derivation arrives with the configuration documents. Until then the stored text stands.
    return SKU;
}

} // namespace tromo
