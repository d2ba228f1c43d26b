/*
 * A scanner popup whose OnScan logs the decoded text and ends a frame later, with opening, binding
 * and teardown built on the shared scanner base.
 */
#include "registration/RegisterDigitalDropScannerPopup.h"

#include "platform/engine/Log.h"

namespace tromo {

using namespace platform;

Ref<RegisterDigitalDropScannerPopup> RegisterDigitalDropScannerPopup::instanceObject;

void RegisterDigitalDropScannerPopup::bind(TypeBuilder<RegisterDigitalDropScannerPopup>& b) {
    bindScanner(b);
}

void RegisterDigitalDropScannerPopup::Create() {
    openOne<RegisterDigitalDropScannerPopup>("RegisterDigitalDropScannerPopup");
}

Routine RegisterDigitalDropScannerPopup::OnScan(std::string Text) {
    Log::info("RegisterDigitalDropScannerPopup OnScan " + Text);
    // The co_await makes this function a coroutine, which its Routine return type needs.
    co_await nextFrame();
}

void RegisterDigitalDropScannerPopup::OnDestroy() {
    BarcodeScannerBasePopup::OnDestroy();
    if (instanceObject.get() == this)
        instanceObject = nullptr;
}

} // namespace tromo
