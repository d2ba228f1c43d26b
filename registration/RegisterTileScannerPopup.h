#pragma once

#include "platform/engine/Event.h"
#include "registration/BarcodeScannerBasePopup.h"

namespace tromo {

struct RedeemResult;

// The registration scanner: each decoded code goes to the roster API, a twelve-character one as a mod
// card, any other as a tile, and the reply is shown. A registration closes it; a refused code leaves it
// scanning once the message is gone.
class RegisterTileScannerPopup : public BarcodeScannerBasePopup {
    TROMO_COMPONENT(RegisterTileScannerPopup)
public:
    // Mod cards carry codes of exactly this many characters.
    static constexpr std::size_t kModCodeLength = 12;

    static platform::Ref<RegisterTileScannerPopup> instanceObject;

    static void Create();
    void OnHelpButtonClick();

    platform::Routine OnScan(std::string Text) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool coverPending() const override;

private:
    void onRedeemSuccess(const RedeemResult& result);

    platform::Subscription redeemSubscription_;
    // The tutorial this scanner opened last, while its template is still on its way.
    platform::RoutineHandle tutorialCreation_;
};

} // namespace tromo
