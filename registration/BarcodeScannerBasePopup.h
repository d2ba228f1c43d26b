#pragma once

#include "app/BasePopup.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/AspectRatioFitter.h"
#include "platform/ui/RawImage.h"
#include "platform/vision/BarcodeDecoder.h"
#include "registration/CameraTexture.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tromo::platform {
class CameraSource;
}

namespace tromo {

// The base of every scanner: shows the back camera's picture full-screen and reads one frame about once
// a second while nothing covers it, handing each decoded text to OnScan. Signed-out users and devices
// without a camera get a message instead, after which the scanner closes.
class BarcodeScannerBasePopup : public BasePopup {
public:
    ~BarcodeScannerBasePopup() override;

    std::unique_ptr<platform::BarcodeDecoder> barCodeReader;
    bool camAvailable = false;
    std::shared_ptr<CameraTexture> webCamTexture;
    platform::Ref<platform::RawImage> background;
    platform::Ref<platform::AspectRatioFitter> aspectRatioFitter;
    // Seconds of time on top left before the next decode.
    float delayCheck = 0;
    std::optional<platform::RoutineHandle> checkQRCodeCoroutine;

    // Receives a decoded text; the next decode waits until this routine ends.
    virtual platform::Routine OnScan(std::string txt);

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // True while something meant to cover the scanner is on its way but not drawn yet, so that no frame is
    // read in the moment before it appears.
    virtual bool coverPending() const { return false; }
    // Shows a message without a title; closing it closes this scanner.
    void showClosingMessage(std::string message);
    // Closes this scanner if it still exists when the returned action runs.
    std::function<void()> closeLater();

    template <class T> static void bindScanner(platform::TypeBuilder<T>& b) {
        bindBase(b);
        b.field("background", &BarcodeScannerBasePopup::background)
            .field("aspectRatioFitter", &BarcodeScannerBasePopup::aspectRatioFitter);
    }

    // Opens the scanner of type T from the template `key`, replacing the one T::instanceObject holds.
    template <class T> static void openOne(std::string_view key) {
        if (T* shown = T::instanceObject.get()) {
            T::instanceObject = nullptr;
            shown->Close();
        }
        GeneralCreate(std::string(key), [](platform::GameObject& object) {
            T* popup = object.GetComponent<T>();
            if (!popup)
                return;
            // Another opening may have been answered while this template was still loading.
            if (T* shown = T::instanceObject.get(); shown && shown != popup)
                shown->Close();
            T::instanceObject = popup;
        });
    }

private:
    platform::Routine CheckQRCode();
    bool isOnTop() const;
    void showUpright();
    void stopCamera();

    // The source this scanner started, stopped when it goes.
    platform::CameraSource* camera_ = nullptr;
};

} // namespace tromo
