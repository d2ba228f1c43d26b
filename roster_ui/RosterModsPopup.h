#pragma once

#include "app/BasePopup.h"
#include "data/Tile.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace tromo::platform {
class Text;
}

namespace tromo {

struct RedeemResult;
class RosterModsListPanel;
class RosterModsConfirmPanel;

// Attaches one of the user's unassigned mods to a tile: the list to choose from, then a confirmation that
// sends the request. A refused attach says why and stays; a successful one closes with its message.
class RosterModsPopup : public BasePopup {
    TROMO_COMPONENT(RosterModsPopup)
public:
    enum class STATE : int { SHOW_MODS = 0, CONFIRM = 1 };

    platform::Ref<RosterModsListPanel> listPanel;
    platform::Ref<RosterModsConfirmPanel> confirmPanel;
    platform::Ref<platform::Text> titleTMP;
    platform::Ref<platform::Text> subTitleTMP;
    static platform::Ref<RosterModsPopup> instance;
    // The tile that mods are attached to.
    Tile tile;

    // Replaces the mods popup shown with one for this tile.
    static void Create(Tile tile);

    void init(const Tile& newTile);
    STATE currentState() const { return currentState_; }
    // Shows the list only in SHOW_MODS and the confirmation only in CONFIRM, which it fills with the
    // selected mod.
    void setCurrentState(STATE state);
    void confirmAssign();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void onRedeemSuccess(const RedeemResult& result);

    STATE currentState_ = STATE::SHOW_MODS;
    platform::Subscription redeemSubscription_;
};

} // namespace tromo
