#pragma once

#include <string>
#include <string_view>

namespace tromo {

// One physical tile of the user's roster, as the roster API reports it. Only the fields that the
// shared helpers need so far; the remaining fields and the SKU rules come with the roster records.
class Tile {
  public:
    // The SKU text of a tile whose design has not been assigned yet.
    static constexpr std::string_view UNASSIGNED_SKU = "UNASSIGNED";

    std::string _id;
    std::string SKU;
    std::string Player;
    std::string Level;
    std::string Series;
    std::string Season;

    // The SKU text of the tile's design.
    std::string getSKU() const;
};

} // namespace tromo
