/*
 * Rebuilds a row of level buttons for the player of an item's current tile. init starts a routine
 * that removes the old buttons, collects the owned levels, waits for the button template and then
 * places the new ones from left to right. The template's handle is kept between builds and
 * released on destruction.
 */
#include "roster_ui/RosterLevels.h"

#include "app/Utils.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "roster_api/RosterManager.h"
#include "roster_ui/RosterItem.h"

#include <algorithm>
#include <set>

namespace tromo {

using namespace platform;

void RosterLevels::bind(TypeBuilder<RosterLevels>& b) { b.TROMO_FIELD(prefab); }

void RosterLevels::init(RosterItem& item) {
    // Ends a build still waiting for its template, so that two builds cannot both add buttons.
    StopAllRoutines();
    StartRoutine(build(item.currentTile ? item.currentTile->Player : std::string()));
}

void RosterLevels::OnDestroy() { buttonLoad_.release(); }

// The player is taken by value because the routine outlives the call that started it.
Routine RosterLevels::build(std::string player) {
    Ref<RosterLevels> self(this);
    for (const Ref<GameObject>& object : levelObjects)
        if (GameObject* o = object.get()) Engine::current().Destroy(o);
    levelObjects.clear();
    // The set gives one button per level however many copies share it, in the order of the LEVEL
    // values.
    std::set<LEVEL> owned;
    if (RosterManager* roster = RosterManager::instance.get()) {
        for (const Tile& tile : roster->getRosterResult().AllTiles())
            if (tile.Player == player) owned.insert(Utils::playerLevelFromString(tile.Level));
    }
    if (!buttonLoad_.isValid()) {
        if (ContentCatalogue* content = services().content) buttonLoad_ = content->load<PrefabAsset>(prefab);
    }
    const auto load = buttonLoad_.operation();
    co_await load;
    // The component may have been destroyed during the wait, so no member may be touched before
    // this test.
    if (!self) co_return;
    if (!load.succeeded()) {
        Log::error("the level row cannot load its button template " + prefab);
        co_return;
    }
    float x = 0;
    for (const LEVEL level : owned) {
        std::string name(Utils::playerLevelToStr(level));
        GameObject* button = Instantiate(load.value()->prefab, &gameObject());
        if (!button) continue;
        button->setName(name);
        if (Text* label = button->GetComponentInChildren<Text>(true)) label->setText(name);
        if (RectTransform* rect = button->rectTransform()) {
            rect->anchoredPosition.x = x;
            // Advances by the button's width plus a gap of 12: buttons 100 wide stand at 0, 112
            // and 224.
            x += rect->sizeDelta.x + 12;
        }
        if (Button* press = button->GetComponent<Button>())
            press->onClick.addPersistent(Ref<Object>(button), [name] { Log::info(name); });
        levelObjects.emplace_back(button);
    }
}

} // namespace tromo
