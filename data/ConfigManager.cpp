/*
 * Loads six JSON documents into static members and answers lookups of players, duos and trios from
 * them. The documents load one after another, each through loadDocument, which fetches the text
 * and hands it to a lambda that parses and stores it. A flag for each document stops repeated
 * loads until unload clears them all. Lookups return pointers into the stored lists, which are
 * valid only until that list is replaced or unloaded.
 */
#include "data/ConfigManager.h"

#include "data/DocumentLoad.h"
#include "data/RandomHelper.h"
#include "platform/content/Assets.h"
#include "platform/content/ContentCatalogue.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/json/JsonMapper.h"
#include "platform/text/TextHelpers.h"

#include <algorithm>
#include <memory>

namespace tromo {

using namespace platform;

namespace {

// The loaded documents, kept for the length of the run.
std::vector<AssetHandle<TextAsset>>& keptDocuments() {
    static std::vector<AssetHandle<TextAsset>> kept;
    return kept;
}

// NOTE: names sort in a fixed English collation, so that the order (and with it which configuration a
// short search text finds first) does not depend on the locale of the machine.
const text::Collator& nameOrder() {
    static const text::Collator collator("en");
    return collator;
}

void sortTexts(std::vector<std::string>& texts) {
    // The sort takes its comparator by value; the reference wrapper keeps it from copying the
    // collator.
    std::stable_sort(texts.begin(), texts.end(), std::cref(nameOrder()));
}

using DocumentRef = AssetReference ConfigManager::DocumentRefs::*;

// Loads the document that the asset manager's reference names and hands its key and text to `store`,
// unless the flag says it is loaded.
template <class Store> Routine loadDocument(bool* flag, DocumentRef ref, const char* refName, Store store) {
    // The flag goes up before the load, so a second call made while the first is suspended does
    // not load the document twice. It also stays up after a failure, so there is no new attempt
    // until unload, and a finished routine does not prove that the data is there.
    if (*flag)
        co_return;
    *flag = true;
    const auto& source = ConfigManager::documentRefs;
    // The key is copied into a local because it is needed again after the suspension below. An
    // unset documentRefs and an empty key end the same way, with an error and the stored data
    // unchanged.
    const std::string key = source ? (source().*ref).key : std::string();
    if (key.empty()) {
        Log::error(std::string("config: no content reference ") + refName + " to load from");
        co_return;
    }
    const Result<std::string> text = co_await loadTextDocument(key, keptDocuments(), "config");
    if (text)
        store(key, *text);
}

// The document's text as a T, or none (logged). Problems below the top level are logged as warnings and
// leave their fields at the defaults.
template <class T>
std::optional<T> mapDocument(const std::string& key, const std::string& text, const char* expected) {
    JsonReport report;
    std::optional<T> value = parseRecord<T>(text, &report);
    // Logged before the result is tested, so the details also appear when the whole document is
    // refused.
    report.logWarnings("config: " + key + ": ");
    if (!value)
        Log::error("config: " + key + " is not " + expected);
    return value;
}

} // namespace

void ConfigManager::LoadLocalConfigAsync(std::function<void()> callback) {
    // The callback means that loading has ended, not that it worked: without an engine it runs at
    // once with nothing loaded.
    Engine* engine = Engine::find();
    if (!engine) {
        Log::error("config: no running engine to load the configuration documents");
        if (callback)
            callback();
        return;
    }
    engine->routines().start(loadLocalConfigRoutine(std::move(callback)), nullptr);
}

Routine ConfigManager::loadLocalConfigRoutine(std::function<void()> callback) {
    // Each load is awaited before the next starts, so the callback runs after all six have been
    // stored or have failed.
    co_await LoadLPlayerConfigAsync();
    co_await loadPlayerListAsync();
    co_await loadTeamListAsync();
    co_await loadDemoRostersAsync();
    co_await loadDuoAsync();
    co_await loadTrioAsync();
    // This sort has no flag and runs on every call; a list already in order stays as it is.
    sortTexts(playerTypes);
    if (callback)
        callback();
}

Routine ConfigManager::LoadLPlayerConfigAsync() {
    // The lambda is passed by value, so the routine's own frame keeps it until the text has
    // arrived.
    return loadDocument(&isPlayerConfigLoaded, &DocumentRefs::PlayerConfigsRef, "PlayerConfigsRef",
                        [](const std::string& key, const std::string& text) {
                            auto configs = mapDocument<std::vector<PlayerConfig>>(
                                key, text, "a JSON array of player configurations");
                            if (!configs)
                                return;
                            // The order matters to the lookups, which return the first match they
                            // meet. Equal names keep the order of the document.
                            std::stable_sort(configs->begin(), configs->end(),
                                             [](const PlayerConfig& a, const PlayerConfig& b) {
                                                 return nameOrder().compare(a.NAME, b.NAME) < 0;
                                             });
                            playerConfigs = std::move(configs);
                        });
}

Routine ConfigManager::loadPlayerListAsync() {
    return loadDocument(&isPlayerListLoaded, &DocumentRefs::PlayerListRef, "PlayerListRef",
                        [](const std::string& key, const std::string& text) {
                            // playerList is a plain map, not an optional, so an empty map also
                            // stands for a list that is not loaded. The names within a level are
                            // not sorted.
                            auto list = mapDocument<std::map<std::string, std::vector<std::string>>>(
                                key, text, "a JSON object of level names and player names");
                            if (list)
                                playerList = std::move(*list);
                        });
}

Routine ConfigManager::loadTeamListAsync() {
    return loadDocument(&isTeamListLoaded, &DocumentRefs::TeamListRef, "TeamListRef",
                        [](const std::string& key, const std::string& text) {
                            auto teams = mapDocument<std::vector<std::string>>(key, text,
                                                                               "a JSON array of team names");
                            if (!teams)
                                return;
                            sortTexts(*teams);
                            teamList = std::move(teams);
                        });
}

Routine ConfigManager::loadDemoRostersAsync() {
    return loadDocument(&isDemoRostersLoaded, &DocumentRefs::DemoRostersRef, "DemoRostersRef",
                        [](const std::string& key, const std::string& text) {
                            auto skus =
                                mapDocument<std::vector<std::string>>(key, text, "a JSON array of SKU texts");
                            if (!skus)
                                return;
                            sortTexts(*skus);
                            demoRosters = std::move(skus);
                        });
}

Routine ConfigManager::loadDuoAsync() {
    return loadDocument(&isDuoLoaded, &DocumentRefs::DuoRef, "DuoRef",
                        [](const std::string& key, const std::string& text) {
                            // Duos keep the order of the document, and getDuosByPlayerConfig
                            // returns them in that order.
                            if (auto list = mapDocument<std::vector<Duo>>(key, text, "a JSON array of duos"))
                                duos = std::move(list);
                        });
}

Routine ConfigManager::loadTrioAsync() {
    return loadDocument(&isTrioLoaded, &DocumentRefs::TrioRef, "TrioRef",
                        [](const std::string& key, const std::string& text) {
                            if (auto list =
                                    mapDocument<std::vector<Trio>>(key, text, "a JSON array of trios"))
                                trios = std::move(list);
                        });
}

// Accepts whatever isNamed accepts and takes the first match, so the sorted order decides between
// several.
const PlayerConfig* ConfigManager::getPlayerConfigByName(std::string_view name) {
    if (!playerConfigs)
        return nullptr;
    for (const PlayerConfig& config : *playerConfigs) {
        if (config.isNamed(name))
            return &config;
    }
    return nullptr;
}

const PlayerConfig* ConfigManager::getPlayerConfigByPlayerName(std::string_view name) {
    if (!playerConfigs)
        return nullptr;
    for (const PlayerConfig& config : *playerConfigs) {
        // Compares the whole name exactly, case included, without going through isNamed.
        if (config.NAME == name)
            return &config;
    }
    return nullptr;
}

// Tries the whole text first and then its words from the left, so a match on the full text wins
// over one on a part. "AB CD" is tried as "AB CD", then "AB" from 0 to 2, then "CD" from 3 to 5;
// start becomes 6 and the loop ends.
const PlayerConfig* ConfigManager::findPlayerConfig(std::string_view text) {
    if (const PlayerConfig* config = getPlayerConfigByName(text))
        return config;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t blank = text.find(' ', start);
        const std::size_t end = blank == std::string_view::npos ? text.size() : blank;
        // Leading or doubled blanks give a word of no length, which is skipped instead of being
        // looked up.
        if (end > start) {
            if (const PlayerConfig* config = getPlayerConfigByName(text.substr(start, end - start)))
                return config;
        }
        start = end + 1;
    }
    return nullptr;
}

std::optional<std::vector<const Duo*>> ConfigManager::getDuosByPlayerConfig(const PlayerConfig* config) {
    // None means that there was no configuration or that the duos are not loaded; an empty list
    // means that the player is in no duo.
    if (!config || !duos)
        return std::nullopt;
    std::vector<const Duo*> found;
    for (const Duo& duo : *duos) {
        // One matching name is enough, and a duo is added once even if several of its names match.
        if (std::any_of(duo.players.begin(), duo.players.end(),
                        [&](const std::string& n) { return config->isNamed(n); }))
            found.push_back(&duo);
    }
    return found;
}

std::optional<std::vector<const Trio*>> ConfigManager::getTriosByPlayerConfig(const PlayerConfig* config) {
    if (!config || !trios)
        return std::nullopt;
    std::vector<const Trio*> found;
    for (const Trio& trio : *trios) {
        // Disabled trios are left out before their players are looked at, so a player found only
        // in those gets an empty list.
        if (trio.disabled)
            continue;
        if (std::any_of(trio.players.begin(), trio.players.end(),
                        [&](const std::string& n) { return config->isNamed(n); }))
            found.push_back(&trio);
    }
    return found;
}

std::string ConfigManager::getRandomBasic() {
    const auto it = playerList.find("BASIC");
    // A missing level and a level without names both give an empty text, so callers have to expect
    // one.
    if (it == playerList.end() || it->second.empty())
        return {};
    // The result is used directly as an index, which relies on Range leaving out its upper bound:
    // three names need 0 to 2.
    const int index = RandomHelper::Range(0, static_cast<int>(it->second.size()));
    return it->second[static_cast<std::size_t>(index)];
}

const GameConfig& ConfigManager::gameConfigs() {
    // Built with its defaults on the first call and shared from then on; unload does not touch it.
    static const GameConfig shared;
    return shared;
}

// Data and flags are cleared together: with a flag left up, the next load would skip its document
// and the list would stay empty. Pointers from earlier lookups must not be used after this.
void ConfigManager::unload() {
    playerConfigs.reset();
    playerList.clear();
    teamList.reset();
    demoRosters.reset();
    duos.reset();
    trios.reset();
    isPlayerConfigLoaded = isPlayerListLoaded = isTeamListLoaded = false;
    isDemoRostersLoaded = isDuoLoaded = isTrioLoaded = false;
    // The handles are released before the list is emptied, as they could not be reached
    // afterwards.
    for (auto& handle : keptDocuments())
        handle.release();
    keptDocuments().clear();
}

} // namespace tromo
