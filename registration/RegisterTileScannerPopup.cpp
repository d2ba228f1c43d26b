/*
 * Sends each decoded code to the roster API and shows the outcome. OnScan chooses between mod and
 * tile and waits for the request's routine, while the outcome itself arrives through the
 * onRedeemSuccess subscription made in Awake, which carries refusals as well as successes. The
 * tutorial opens from the help button or on a first start, and its stored handle lets coverPending
 * report that it is still loading.
 */
#include "registration/RegisterTileScannerPopup.h"

#include "app/MessagePopup.h"
#include "data/Messages.h"
#include "data/PlayerPrefConstants.h"
#include "data/PreferenceAccessors.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/store/Preferences.h"
#include "platform/ui/Utf8.h"
#include "registration/BarcodeAwardedPopup.h"
#include "registration/TextFormat.h"
#include "registration/TutorialRegisterPopup.h"
#include "roster_api/RosterManager.h"

namespace tromo {

using namespace platform;

Ref<RegisterTileScannerPopup> RegisterTileScannerPopup::instanceObject;

void RegisterTileScannerPopup::bind(TypeBuilder<RegisterTileScannerPopup>& b) {
    bindScanner(b);
    b.TROMO_METHOD(OnHelpButtonClick);
}

void RegisterTileScannerPopup::Create() {
    openOne<RegisterTileScannerPopup>("RegisterTileScannerPopup");
}

void RegisterTileScannerPopup::OnHelpButtonClick() {
    tutorialCreation_ = TutorialRegisterPopup::Create();
}

void RegisterTileScannerPopup::Awake() {
    if (RosterManager* roster = RosterManager::instance.get())
        redeemSubscription_ = roster->onRedeemSuccess.subscribe(
            [this](const RedeemResult& result) { onRedeemSuccess(result); });
}

void RegisterTileScannerPopup::Start() {
    BarcodeScannerBasePopup::Start();
    Preferences* prefs = services().preferences;
    // The tutorial writes this flag once its popup exists, so an opening that came to nothing
    // leaves it due at the next start.
    if (camAvailable && prefs && prefs->getInt(PlayerPrefConstants::REGISTER_TILE_TUTORIAL, 0) == 0)
        tutorialCreation_ = TutorialRegisterPopup::Create();
}

void RegisterTileScannerPopup::OnDestroy() {
    BarcodeScannerBasePopup::OnDestroy();
    // The subscribed callback captures `this`, so it must be gone before the popup is.
    redeemSubscription_.reset();
    if (instanceObject.get() == this)
        instanceObject = nullptr;
}

bool RegisterTileScannerPopup::coverPending() const {
    return tutorialCreation_ && Engine::current().routines().isRunning(tutorialCreation_);
}

Routine RegisterTileScannerPopup::OnScan(std::string Text) {
    if (Text.empty())
        co_return;
    // The roster API judges the code; all the app decides is whether it names a mod card or a tile.
    const auto request = utf8Length(Text) == kModCodeLength ? RosterManager::StartRedeemRegisterMod(Text)
                                                            : RosterManager::StartRedeemRegisterTile(Text);
    // There is no handle when nobody is signed in or no manager exists, and the scan then ends at
    // once. Otherwise it lasts as long as the Redeem routine, including that routine's closing
    // pause.
    if (request)
        co_await until([handle = *request] { return !Engine::current().routines().isRunning(handle); });
}

namespace {

// Both pre-registered statuses share one text, an assigned code shows the status itself, and a
// status not listed here gets the general invalid-code message.
std::string refusalText(std::string_view status) {
    if (status == REDEEM_STATUS::PRE_REGISTERED || status == REDEEM_STATUS::PRE_REGISTERED_SAME_USER)
        return std::string(REGISTER_TILE_MESSAGES::PRE_REGISTERED);
    if (status == REDEEM_STATUS::ALREADY_ASSIGNED)
        return std::string(status);
    if (status == REDEEM_STATUS::MOD_DOES_NOT_EXIST)
        return "This barcode is invalid\nPlease register another Mod Barcode\nContact Support in Settings if "
               "needed";
    return std::string(REGISTER_TILE_MESSAGES::INVALID);
}

template <std::size_t N> std::vector<std::string> texts(const std::array<std::string_view, N>& from) {
    return {from.begin(), from.end()};
}

} // namespace

void RegisterTileScannerPopup::onRedeemSuccess(const RedeemResult& result) {
    if (result.Status != REDEEM_STATUS::SUCCESS) {
        // The scanner stays and reads again once this message is gone.
        MessagePopup::Create(std::string(POPUPTITLE::SORRY), refusalText(result.Status), nullptr);
        return;
    }
    std::string message;
    // A gold find, a plain tile and a mod are told apart in this order. The success popups are
    // given closeLater() and so end the scanner; the refusal above is given no callback.
    if (result.Tile) {
        const Tile& tile = *result.Tile;
        if (result.FindTheGold) {
            // Only the first gold copy of a design becomes the one the roster and the AR view show.
            if (Utils::isGoldFirstClaimed(&tile)) {
                Utils::saveFindTheGoldOutfit(&tile, true);
                // The preference maps the design's SKU to this copy's _id. A later gold copy skips
                // this block but still gets the contest popup.
                if (Preferences* prefs = services().preferences; prefs && !tile.getSKU().empty())
                    prefs->setString(tile.getSKU(), tile._id);
            }
            BarcodeAwardedPopup::Create(texts(POPUPTITLE::FIND_THE_GOLD_CONTEST_TITLES),
                                        texts(REGISTER_TILE_MESSAGES::FIND_THE_GOLD_CONTEST_MESSAGES),
                                        closeLater(), nullptr);
            return;
        }
        message = fillIn(REGISTER_TILE_MESSAGES::SUCCESS, tile.Player);
    } else if (result.mod) {
        message = result.mod->Name + " " + result.mod->ModID + "\nREGISTERED SUCCESSFUL!";
    } else {
        // A success naming neither a tile nor a mod has nothing to show and leaves the scanner
        // open.
        return;
    }
    MessagePopup::Create(std::string(POPUPTITLE::SUCCESS), std::move(message), closeLater());
}

} // namespace tromo
