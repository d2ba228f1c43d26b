/*
 * Keeps the roster summary in step with the roster and the user's name. Start subscribes to both
 * and requests the row template, and showWhenLoaded then paints from the roster that RosterManager
 * already holds. show can run before the template arrives: it fills the title and id, and creates
 * the level rows on a later call. Once created, rows are kept in levels and only their contents
 * change.
 */
#include "roster_ui/RosterSumUp.h"

#include "account/AuthenticationManager.h"
#include "app/ToastMsg.h"
#include "app/Utils.h"
#include "platform/engine/Device.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Services.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "roster_api/RosterManager.h"
#include "roster_ui/RosterSumUpLevel.h"

#include <string>

namespace tromo {

using namespace platform;

void RosterSumUp::bind(TypeBuilder<RosterSumUp>& b) {
    b.TROMO_FIELD(title)
        .TROMO_FIELD(levelPrefab)
        .TROMO_FIELD(levelContainer)
        .TROMO_FIELD(tromoIdToastMsg)
        .TROMO_FIELD(userId)
        .TROMO_METHOD(onTromoIdClicked);
}

// The plural starts at 2, so counts of 0 and 1 read "0 Tesselon" and "1 Tesselon", each followed
// by the trademark sign.
std::string RosterSumUp::titleText(std::string_view userName, int tileCount) {
    return "<color=#E54C03>" + std::string(userName) + "</color> Roster: <font=\"Barlow\"> " +
           std::to_string(tileCount) + " Tesselon" + (tileCount >= 2 ? "s" : "") + "\u2122</font>";
}

// The views point to string literals, so they stay valid for good. A level without a case of its
// own reads "Basic".
std::string_view RosterSumUp::levelText(LEVEL level) {
    switch (level) {
    case LEVEL::ROOKIE: return "Rookie";
    case LEVEL::RISING_STAR: return "Rising-Star";
    case LEVEL::ALL_STAR: return "All-Star";
    case LEVEL::ALL_HVL: return "All-HVL";
    case LEVEL::MVP: return "MVP";
    case LEVEL::CHAMPION: return "Champion";
    case LEVEL::LEGENDARY: return "Legendary";
    // NOTE: the summary once named this level "Basic", which read as a second basic row.
    case LEVEL::ALL_PRO: return "All-Pro";
    case LEVEL::ALL_TIME_GREAT: return "All-Time Great";
    default: return "Basic";
    }
}

void RosterSumUp::Start() {
    RosterManager* roster = RosterManager::instance.get();
    if (roster)
        rosterSubscription_ = roster->onGetRoster.subscribe([this](const Roster& result) { show(result); });
    // A new name affects only the title, so the rows are left alone.
    if (AuthenticationManager* auth = AuthenticationManager::Instance.get())
        nameSubscription_ = auth->onPreferredUsernameChanged.subscribe([this](const std::string&) { showTitle(); });
    if (ContentCatalogue* content = services().content) rowLoad_ = content->load<PrefabAsset>(levelPrefab);
    StartRoutine(showWhenLoaded());
}

// The subscribed callbacks capture this object, so the subscriptions are dropped along with the
// template handle.
void RosterSumUp::OnDestroy() {
    rosterSubscription_ = {};
    nameSubscription_ = {};
    rowLoad_.release();
}

Routine RosterSumUp::showWhenLoaded() {
    Ref<RosterSumUp> self(this);
    const auto load = rowLoad_.operation();
    co_await load;
    if (!self) co_return;
    // A failed load is only logged; show still runs, because the title and id need no template.
    if (!load.succeeded()) Log::error("the roster summary cannot load its row template " + levelPrefab);
    // Covers a roster that arrived before Start subscribed or before rows could be built.
    if (RosterManager* roster = RosterManager::instance.get()) show(roster->getRosterResult());
}

// Reads the name and count afresh from their managers, so either event can call it. A missing name
// becomes empty text and a missing roster manager counts as 0 tiles.
void RosterSumUp::showTitle() {
    const AuthenticationManager* auth = AuthenticationManager::Instance.get();
    const std::string name = auth && auth->PreferredUsername ? *auth->PreferredUsername : std::string();
    const RosterManager* roster = RosterManager::instance.get();
    if (Text* text = title.get()) text->setText(titleText(name, roster ? roster->getRosterResult().TileCount : 0));
}

void RosterSumUp::show(const Roster& roster) {
    showTitle();
    if (Text* id = userId.get()) id->setText("TROMO ID: " + roster.TromoID);
    RosterManager* manager = RosterManager::instance.get();
    const PrefabAsset* rowTemplate = rowLoad_.result();
    GameObject* container = levelContainer.get();
    // Numbers the grid cells from 0. With a template of 200 by 50, index 4 falls in column 1 of
    // row 1, at x = 216 and y = -62.
    int index = 0;
    for (int l = static_cast<int>(LEVEL::ROOKIE); l <= static_cast<int>(LEVEL::ALL_TIME_GREAT); ++l, ++index) {
        const auto level = static_cast<LEVEL>(l);
        // Indexing the map adds an empty reference for a level not seen before, so a row is
        // created the first time and found again on later calls.
        RosterSumUpLevel* row = levels[level].get();
        if (!row && rowTemplate && container) {
            GameObject* object = Instantiate(rowTemplate->prefab, container);
            row = object ? object->GetComponent<RosterSumUpLevel>() : nullptr;
            if (row) {
                levels[level] = row;
                // Three rows of three.
                if (RectTransform* rect = object->rectTransform())
                    rect->anchoredPosition = {static_cast<float>(index % 3) * (rect->sizeDelta.x + 16),
                                              -static_cast<float>(index / 3) * (rect->sizeDelta.y + 12)};
            }
        }
        // Without a template or container there is no row yet; the level is passed over until a
        // later call.
        if (!row) continue;
        // The colour comes from the manager, so without one the swatch keeps the colour it has.
        if (Image* swatch = row->img.get(); swatch && manager) swatch->color = manager->getColorByLevel(level);
        if (Text* count = row->numberTxt.get()) count->setText(std::to_string(roster.CountByLevel(level)));
        if (Text* name = row->levelTxt.get()) name->setText(std::string(levelText(level)));
    }
}

// Does nothing unless a user is signed in; otherwise the id is taken from the stored roster, not
// from the text on screen.
void RosterSumUp::onTromoIdClicked() {
    AuthenticationManager* auth = AuthenticationManager::Instance.get();
    RosterManager* roster = RosterManager::instance.get();
    if (!auth || !auth->isAuthenticated() || !roster) return;
    if (Device* device = services().device) device->setClipboard(roster->getRosterResult().TromoID);
    if (ToastMsg* toast = tromoIdToastMsg.get()) toast->show("");
}

void RosterSumUp::LineUp(int idx) {
    Log::info("Lineup " + std::to_string(idx));
    Utils::ShowComingSoonPopup();
}

} // namespace tromo
