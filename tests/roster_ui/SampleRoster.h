#pragma once

#include <string>

namespace tromo::testing {

// A signed-in user's roster, scripted: two copies of one design, a favourite, a level written loosely.
inline const std::string kPageRoster = R"({
  "TromoID": "TR-0042", "CognitoUserName": "user-1", "Email": "a@example.org", "TileCount": 5,
  "Tiles": [
    {"_id": "T000000001", "Player": "Avery Brooks", "Level": "ALL-STAR", "Season": "2023-24", "Series": "1",
     "SKU": "Avery-Brooks_2023-24_S1_ALL-STAR", "Team": "Harbor City Herons", "CP": 81,
     "DateRegistered": "2024-01-01T10:00:00Z"},
    {"_id": "T000000002", "Player": "Avery Brooks", "Level": "ALL-STAR", "Season": "2023-24", "Series": "1",
     "SKU": "Avery-Brooks_2023-24_S1_ALL-STAR", "Team": "Harbor City Herons", "CP": 83,
     "DateRegistered": "2024-03-01T10:00:00Z"},
    {"_id": "T000000003", "Player": "Zion Hart", "Level": "LEGENDARY", "Season": "2023-24", "Series": "1",
     "SKU": "Zion-Hart_2023-24_S1_LEGENDARY", "Favorite": true, "CP": 96, "DateRegistered": "2024-02-01T10:00:00Z"},
    {"_id": "T000000004", "Player": "Dante Okafor", "Level": "rising star", "Season": "2023-24", "Series": "1",
     "SKU": "Dante-Okafor_2023-24_S1_RISING-STAR", "CP": 70, "DateRegistered": "2024-04-01T10:00:00Z"},
    {"_id": "T000000005", "Player": "Jalen Pierce", "Level": "ROOKIE", "Season": "2023-24", "Series": "1",
     "SKU": "Jalen-Pierce_2023-24_S1_ROOKIE", "CP": 60, "DateRegistered": "2024-05-01T10:00:00Z"}
  ],
  "UnassignedMods": []
})";

} // namespace tromo::testing
