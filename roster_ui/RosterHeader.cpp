/*
 * Shows the user's id, the tile count and the count of distinct designs, and repaints them
 * whenever the roster client announces a roster. Start subscribes and then paints the roster the
 * client already holds, so the header does not have to wait for the next announcement.
 */
#include "roster_ui/RosterHeader.h"

#include "account/AuthenticationManager.h"
#include "app/ToastMsg.h"
#include "platform/engine/Device.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Services.h"
#include "platform/ui/Text.h"
#include "roster_api/RosterManager.h"

#include <set>
#include <string>

namespace tromo {

using namespace platform;

void RosterHeader::bind(TypeBuilder<RosterHeader>& b) {
    b.TROMO_FIELD(tromoIdTxt)
        .TROMO_FIELD(joinedDateTxt)
        .TROMO_FIELD(totalTileTxt)
        .TROMO_FIELD(uniqueTileTxt)
        .TROMO_FIELD(SearchFilterButtonText)
        .TROMO_FIELD(tromoIdToastMsg)
        .TROMO_METHOD(onTromoIdClicked);
}

void RosterHeader::Start() {
    RosterManager* roster = RosterManager::instance.get();
    if (!roster) return;
    rosterSubscription_ = roster->onGetRoster.subscribe([this](const Roster& result) { onGetRoster(result); });
    onGetRoster(roster->getRosterResult());
}

// Dropping the subscription keeps the roster client from calling the captured this after the
// header is gone.
void RosterHeader::OnDestroy() { rosterSubscription_ = {}; }

void RosterHeader::onGetRoster(const Roster& result) {
    if (Text* id = tromoIdTxt.get()) id->setText(AuthenticationManager::TromoID());
    if (Text* total = totalTileTxt.get()) total->setText(std::to_string(result.TileCount));
    // Copies of one design share a SKU and count once: tiles with the SKUs A, A and B give 2.
    std::set<std::string> skus;
    for (const Tile& tile : result.AllTiles()) skus.insert(tile.getSKU());
    if (Text* unique = uniqueTileTxt.get()) unique->setText(std::to_string(skus.size()));
}

void RosterHeader::onTromoIdClicked() {
    AuthenticationManager* auth = AuthenticationManager::Instance.get();
    if (!auth || !auth->isAuthenticated()) return;
    if (Device* device = services().device) device->setClipboard(tromoIdTxt ? tromoIdTxt->text : std::string());
    if (ToastMsg* toast = tromoIdToastMsg.get()) toast->show("");
}

} // namespace tromo
