/*
 * Keeps what the AR view knows while it is open: the pairings read from the cloud and the tiles
 * now tracked. Image targets report themselves through track, and Update then asks the tracked
 * ones to check their contacts, in list order. The cloud lists are filled once by readCloud and
 * filtered per player by the two getters. The button handlers first give way to the AR tutorial,
 * then hand over to the scene manager.
 */
#include "ar/ARViewManager.h"

#include "app/SceneMgr.h"
#include "app/Utils.h"
#include "ar/BadgeManager.h"
#include "ar/ImageTargetItem.h"
#include "data/PreferenceAccessors.h"
#include "platform/clouddb/CloudDatabase.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/ui/CanvasScaler.h"
#include "versus/GamePlayManager.h"

#include <algorithm>
#include <map>

namespace tromo {

using namespace platform;

Ref<ARViewManager> ARViewManager::instance;

void ARViewManager::bind(TypeBuilder<ARViewManager>& b) {
    b.TROMO_FIELD(ARCameraObject)
        .TROMO_FIELD(LandscapeUI)
        .TROMO_FIELD(PortraitUI)
        .TROMO_METHOD(InitUI)
        .TROMO_METHOD(OnBackBtnClick)
        .TROMO_METHOD(OnTromoAnywhereClicked);
}

void ARViewManager::Awake() {
    instance = this;
}

// Leaving the view turns the screen back to portrait. The shared instance is cleared only if it
// still points here, so a newer manager that has already registered keeps its place.
void ARViewManager::OnDestroy() {
    Screen::setOrientation(ScreenOrientation::Portrait);
    if (instance.get() == this)
        instance = nullptr;
}

// Takes both changes of a target: found adds it, lost removes it. A target reported found again
// keeps its old place, which matters because the order decides who leads.
void ARViewManager::track(ImageTargetItem& item) {
    if (item.trackingFound()) {
        if (!isTracking(item))
            trackingTargets.emplace_back(&item);
        if (GamePlayManager* game = GamePlayManager::instance.get())
            game->SetTutorialStateIfPossible(ARTutorialState::TROMO_ANYWHERE);
        return;
    }
    std::erase_if(trackingTargets, [&](const Ref<ImageTargetItem>& r) { return r.get() == &item; });
}

bool ARViewManager::isTracking(const ImageTargetItem& item) const {
    return std::any_of(trackingTargets.begin(), trackingTargets.end(),
                       [&](const Ref<ImageTargetItem>& r) { return r.get() == &item; });
}

void ARViewManager::Update() {
    // A copy: a check may end a contact, and a lost partner leaves the list meanwhile. The list order
    // decides which tile of a pair leads.
    const auto targets = trackingTargets;
    for (const auto& target : targets) {
        if (ImageTargetItem* item = target.get())
            item->UpdateContactTargets();
    }
}

void ARViewManager::getDataFromFireStore(std::function<void()> finishCallback) {
    StartRoutine(readCloud(this, std::move(finishCallback)));
}

// Static, with the manager passed as a Ref, because the manager may be destroyed during a query.
// Each wait is followed by a check of self, and if it is gone the routine ends without calling
// back.
Routine ARViewManager::readCloud(Ref<ARViewManager> self, std::function<void()> finishCallback) {
    CloudDatabase* db = CloudDatabase::defaultInstance();
    if (!db) {
        Log::warning("AR view: no cloud database: no versus or alley-oop data");
        if (finishCallback)
            finishCallback();
        co_return;
    }
    auto versus = co_await db->getCollection("versus");
    if (!self)
        co_return;
    if (versus.ok()) {
        std::vector<VersusInfo> infos;
        for (const CloudDocument& document : versus.value().documents) {
            VersusInfo info;
            info.init(document);
            infos.push_back(std::move(info));
        }
        // The greatest start comes first, and entries with equal starts keep the order in which
        // the cloud gave them: starts 5, 9, 9 become 9, 9, 5.
        std::stable_sort(infos.begin(), infos.end(),
                         [](const VersusInfo& a, const VersusInfo& b) { return a.start > b.start; });
        self->versusInfos = std::move(infos);
    } else {
        Log::warning("AR view: versus: " + versus.error().describe());
    }
    auto duo = co_await db->getCollection("DUO");
    if (!self)
        co_return;
    if (duo.ok()) {
        std::vector<DuoAlleyOop> pairs;
        const CloudDocument* alleyOop = duo.value().find("Alley-oop");
        const CloudValue* players = alleyOop ? alleyOop->get("Players") : nullptr;
        // If the read worked but the document or its player array is absent, the list is set but
        // empty, which differs from the missing list of a failed read.
        if (const CloudValue::Array* entries = players ? players->asArray() : nullptr) {
            for (const CloudValue& entry : *entries) {
                const CloudMap* map = entry.asMap();
                if (!map)
                    continue;
                std::map<std::string, std::string, std::less<>> fields;
                for (const auto& [name, value] : *map)
                    fields.emplace(name, value.toText());
                DuoAlleyOop pair;
                pair.init(fields);
                pairs.push_back(std::move(pair));
            }
        }
        self->duoAlleyOops = std::move(pairs);
    } else {
        Log::warning("AR view: DUO: " + duo.error().describe());
    }
    // NOTE: a failed read leaves its list missing and the view goes on without those contacts, rather
    // than keeping the loader waiting for an answer that will not come.
    if (finishCallback)
        finishCallback();
}

// A missing list gives an empty result. Availability is tested on each call, not when the data is
// read, and matches keep the order of versusInfos, so the greatest start is first.
std::vector<VersusInfo> ARViewManager::getVersus(const PlayerConfig& player) const {
    std::vector<VersusInfo> found;
    if (!versusInfos)
        return found;
    for (const VersusInfo& info : *versusInfos) {
        if (info.isAvailable() && info.check(player))
            found.push_back(info);
    }
    return found;
}

// None means that the pairs or the player are unknown; an empty list means that the pairs were
// read and none has this player as its Dunker.
std::optional<std::vector<DuoAlleyOop>>
ARViewManager::getDuosAlleyOopByPlayerConfig(const PlayerConfig* pConfig) const {
    if (!pConfig || !duoAlleyOops)
        return std::nullopt;
    std::vector<DuoAlleyOop> found;
    for (const DuoAlleyOop& pair : *duoAlleyOops) {
        if (pConfig->isNamed(pair.Dunker))
            found.push_back(pair);
    }
    return found;
}

void ARViewManager::InitUI() {
    for (CanvasScaler* scaler : GetComponentsInChildren<CanvasScaler>(true))
        Utils::UpdateCanvasScaler(scaler);
    const bool landscape = Utils::ARLandscape();
    if (GameObject* ui = LandscapeUI.get())
        ui->SetActive(landscape);
    if (GameObject* ui = PortraitUI.get())
        ui->SetActive(!landscape);
}

// While the AR tutorial is available the button does nothing, so the user cannot leave in the
// middle of it.
void ARViewManager::OnBackBtnClick() {
    GamePlayManager* game = GamePlayManager::instance.get();
    if (game && game->IsARTutorialAvailable())
        return;
    if (SceneMgr* scenes = SceneMgr::instance.get())
        scenes->home();
}

// During the tutorial a click counts only at the TROMO_ANYWHERE step, which track asks for when a
// tile is found; the click then sets the state to NONE before the scene changes.
void ARViewManager::OnTromoAnywhereClicked() {
    if (GamePlayManager* game = GamePlayManager::instance.get(); game && game->IsARTutorialAvailable()) {
        if (!game->isARTutorialState(ARTutorialState::TROMO_ANYWHERE))
            return;
        game->SetTutorialStateIfPossible(ARTutorialState::NONE);
    }
    SceneMgr* scenes = SceneMgr::instance.get();
    if (!scenes)
        return;
    scenes->clearHistory();
    // The target found earliest that has tiles decides. If the first has no badge manager and the
    // second has tiles, the second one's current tile is taken; if none has tiles, the scene is
    // opened without one.
    std::optional<Tile> tile;
    for (const auto& target : trackingTargets) {
        BadgeManager* badges = target ? target->badgeManager.get() : nullptr;
        if (badges && !badges->tileInfos().empty()) {
            tile = badges->currentTileInfo;
            break;
        }
    }
    scenes->PushTromoAnywhere(std::move(tile));
}

} // namespace tromo
