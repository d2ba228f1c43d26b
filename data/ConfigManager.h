#pragma once

#include "data/Duo.h"
#include "data/GameConfig.h"
#include "data/PlayerConfig.h"
#include "data/Trio.h"
#include "platform/engine/AssetReference.h"
#include "platform/engine/Routine.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tromo {

// The six configuration documents of the content catalogue, loaded once per run into static tables,
// and the lookups by player name. Main thread only, like the rest of the app logic.
class ConfigManager {
public:
    // The tables. Each is missing until its document has loaded (playerList is empty instead); a document
    // that cannot be loaded or read leaves its table missing, and the reason is logged.
    static inline std::optional<std::vector<PlayerConfig>> playerConfigs;     // sorted by NAME
    static inline std::map<std::string, std::vector<std::string>> playerList; // level text name -> names
    static inline std::optional<std::vector<std::string>> teamList;           // sorted
    static inline std::optional<std::vector<std::string>> demoRosters;        // SKU texts, sorted
    static inline std::optional<std::vector<Duo>> duos;
    static inline std::optional<std::vector<Trio>> trios;
    // Built in; sorted again at the end of every LoadLocalConfigAsync.
    static inline std::vector<std::string> playerTypes = {"HIGH IQ", "SUPPORT", "HUSTLE",    "TANK",
                                                          "POWER",   "ROGUE",   "DEFENSIVE", "VERSATILE",
                                                          "ASSAULT", "FLASHY",  "MARKSMAN"};

    static inline bool isPlayerConfigLoaded = false;
    static inline bool isPlayerListLoaded = false;
    static inline bool isTeamListLoaded = false;
    static inline bool isDemoRostersLoaded = false;
    static inline bool isDuoLoaded = false;
    static inline bool isTrioLoaded = false;

    // The content references of the six documents. They belong to the asset manager, which holds every
    // reference to content and sits above this layer: while it lives it installs `documentRefs`, and
    // each loader reads its reference from there when it runs. Without a source, or with an empty
    // reference, the document is not loaded and the reason is logged.
    struct DocumentRefs {
        platform::AssetReference PlayerConfigsRef;
        platform::AssetReference PlayerListRef;
        platform::AssetReference TeamListRef;
        platform::AssetReference DemoRostersRef;
        platform::AssetReference DuoRef;
        platform::AssetReference TrioRef;
    };
    static inline std::function<DocumentRefs()> documentRefs;

    // Starts loadLocalConfigRoutine on the running engine. The callback runs once, after all six
    // documents, in every outcome (also without an engine or a content catalogue).
    static void LoadLocalConfigAsync(std::function<void()> callback);
    // The six loaders one after the other, each to completion; then sorts playerTypes and calls back.
    static platform::Routine loadLocalConfigRoutine(std::function<void()> callback);

    // Each loader finishes at once when its flag is set; otherwise it sets the flag, loads its text entry,
    // maps it and stores the table. The loaded entry is kept, never released.
    static platform::Routine LoadLPlayerConfigAsync();
    static platform::Routine loadPlayerListAsync();
    static platform::Routine loadTeamListAsync();
    static platform::Routine loadDemoRostersAsync();
    static platform::Routine loadDuoAsync();
    static platform::Routine loadTrioAsync();

    // The first configuration, in NAME order, that isNamed(name); none when there is none.
    static const PlayerConfig* getPlayerConfigByName(std::string_view name);
    // The first configuration whose NAME equals the name exactly (case counts).
    static const PlayerConfig* getPlayerConfigByPlayerName(std::string_view name);
    // getPlayerConfigByName of the whole text, else of each blank-separated word in turn.
    static const PlayerConfig* findPlayerConfig(std::string_view text);
    // None when the configuration or the table is missing; otherwise every entry with a name that the
    // configuration answers to. Disabled trios are left out.
    static std::optional<std::vector<const Duo*>> getDuosByPlayerConfig(const PlayerConfig* config);
    static std::optional<std::vector<const Trio*>> getTriosByPlayerConfig(const PlayerConfig* config);
    // A random name from playerList["BASIC"] (RandomHelper::Range, so never the same index twice in a
    // row); empty when there is none.
    static std::string getRandomBasic();

    static const GameConfig& gameConfigs();

    // Forgets every table and flag, as at the start of a run: for tests, which run many apps in one
    // process.
    static void unload();
};

} // namespace tromo
