/*
 * Runs a camera scanner from sign-in check to shutdown. Start() sets up the camera, decoder and
 * texture, and sets camAvailable only once all three exist, so Update() can use them without
 * checking. Update() passes new frames to the texture and starts CheckQRCode() when its countdown
 * runs out. That routine decodes the current frame, waits for OnScan() and then clears its handle,
 * which lets the next countdown proceed. stopCamera() undoes the setup.
 */
#include "registration/BarcodeScannerBasePopup.h"

#include "account/AuthenticationManager.h"
#include "app/MessagePopup.h"
#include "app/Utils.h"
#include "data/Messages.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/ui/AspectRatioFitter.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RawImage.h"
#include "platform/vision/CameraSource.h"
#include "registration/TextFormat.h"

namespace tromo {

using namespace platform;

// Calling stopCamera() again after OnDestroy() is harmless: camera_ is null by then and the
// decoder already gone.
BarcodeScannerBasePopup::~BarcodeScannerBasePopup() {
    stopCamera();
}

Routine BarcodeScannerBasePopup::OnScan(std::string /*txt*/) {
    co_await nextFrame();
}

void BarcodeScannerBasePopup::Start() {
    BasePopup::Start();
    AuthenticationManager* auth = AuthenticationManager::Instance.get();
    if (!auth || !auth->isAuthenticated()) {
        showClosingMessage(fillIn(RosterText::LOGIN_MSG, RosterText::TESSELON));
        return;
    }
    // The camera service is the back camera, or whatever --camera named in its place.
    CameraSource* camera = services().camera;
    const CameraStatus status = camera ? camera->start() : CameraStatus::NoCamera;
    if (status != CameraStatus::Running) {
        Log::warning("scanner: " + (camera ? camera->statusText() : std::string("this run has no camera")));
        if (camera)
            camera->stop();
        showClosingMessage(std::string(REGISTER_TILE_MESSAGES::CAMERA_NOT_FOUND));
        return;
    }
    // Set only after a successful start, so stopCamera() never stops a source through a scanner
    // that failed to start it.
    camera_ = camera;
    barCodeReader = std::make_unique<BarcodeDecoder>();
    webCamTexture = std::make_shared<CameraTexture>();
    if (RawImage* picture = background.get()) {
        picture->texture = webCamTexture;
        picture->gameObject().SetActive(true);
    }
    camAvailable = true;
    if (AspectRatioFitter* fitter = aspectRatioFitter.get())
        fitter->aspectMode = AspectRatioFitter::AspectMode::EnvelopeParent;
}

void BarcodeScannerBasePopup::Update() {
    if (!camAvailable)
        return;
    // When no new frame has come, the texture keeps the last one.
    if (auto frame = camera_->takeNewestFrame())
        webCamTexture->setFrame(std::move(*frame));
    showUpright();
    // The countdown stands still during a decode or while the scanner is covered, so that time
    // does not count towards the next read.
    if (checkQRCodeCoroutine || !isOnTop())
        return;
    delayCheck -= Time::deltaTime();
    // From 1, frames of 0.25 s bring the delay to 0 after four and below it on the fifth, which
    // starts the decode. The initial 0 lets the first uncovered frame with time elapsed start one
    // at once.
    if (delayCheck < 0) {
        delayCheck = 1;
        checkQRCodeCoroutine = StartRoutine(CheckQRCode());
    }
}

void BarcodeScannerBasePopup::OnDestroy() {
    if (checkQRCodeCoroutine)
        StopRoutine(*checkQRCodeCoroutine);
    checkQRCodeCoroutine.reset();
    stopCamera();
}

void BarcodeScannerBasePopup::stopCamera() {
    camAvailable = false;
    // Pending decodes end here, before the camera they read from stops.
    barCodeReader.reset();
    if (CameraSource* camera = std::exchange(camera_, nullptr))
        camera->stop();
}

Routine BarcodeScannerBasePopup::CheckQRCode() {
    // The scanner can be destroyed during either wait below, so members are touched again only
    // after this reference has been checked.
    const Ref<BarcodeScannerBasePopup> self(this);
    std::optional<Barcode> found;
    if (barCodeReader && webCamTexture->hasFrame()) {
        const auto decoding = barCodeReader->decodeInBackground(webCamTexture->frame());
        co_await decoding;
        if (!self)
            co_return;
        // A failed decode counts as no barcode found, and scanning simply goes on.
        if (decoding.succeeded())
            found = decoding.value();
    }
    if (found && !found->text.empty()) {
        co_await OnScan(found->text);
    } else {
        // Waiting a frame keeps the routine from ending inside StartRoutine(), where Update()
        // would store the handle after the reset below and block further decodes.
        co_await nextFrame();
    }
    if (!self)
        co_return;
    checkQRCodeCoroutine.reset();
}

bool BarcodeScannerBasePopup::isOnTop() const {
    const Canvas* canvas = GetComponent<Canvas>();
    // Equality counts as on top: if the highest order is 5, a scanner at 5 reads and one at 4
    // waits.
    return canvas && canvas->sortingOrder >= Utils::MaxSortingOrderCanvas() && !coverPending();
}

void BarcodeScannerBasePopup::showUpright() {
    RawImage* picture = background.get();
    if (!picture || !webCamTexture->hasFrame())
        return;
    const CameraFrame& frame = webCamTexture->frame();
    Transform& view = picture->transform();
    // Our frames come with rows top to bottom, so only a picture the camera flipped left to right needs
    // turning back; the rotation undoes the clockwise turn the camera reports.
    view.localScale = {frame.mirrored ? -1.0f : 1.0f, 1.0f, 1.0f};
    view.setLocalEulerAngles({0, 0, -static_cast<float>(frame.rotationDegrees)});
    if (AspectRatioFitter* fitter = aspectRatioFitter.get())
        fitter->aspectRatio = static_cast<float>(frame.width) / static_cast<float>(frame.height);
}

void BarcodeScannerBasePopup::showClosingMessage(std::string message) {
    MessagePopup::Create("", std::move(message), closeLater());
}

std::function<void()> BarcodeScannerBasePopup::closeLater() {
    // Holds a Ref rather than a bare pointer, because the scanner may be gone before the message
    // is closed.
    return [self = Ref<BarcodeScannerBasePopup>(this)] {
        if (BarcodeScannerBasePopup* scanner = self.get())
            scanner->Close();
    };
}

} // namespace tromo
