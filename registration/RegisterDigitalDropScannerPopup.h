#pragma once

#include "registration/BarcodeScannerBasePopup.h"

namespace tromo {

// The scanner the mods list opens for digital drops: it only writes what it read to the log.
class RegisterDigitalDropScannerPopup : public BarcodeScannerBasePopup {
    TROMO_COMPONENT(RegisterDigitalDropScannerPopup)
public:
    static platform::Ref<RegisterDigitalDropScannerPopup> instanceObject;

    static void Create();

    platform::Routine OnScan(std::string Text) override;

protected:
    void OnDestroy() override;
};

} // namespace tromo
