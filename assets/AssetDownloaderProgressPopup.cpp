/*
 * Fills and switches a single popup between two looks: a message with buttons, and a progress bar
 * without them. Show and Error set the texts, then the state, then the actions, and make the popup
 * visible last, so it appears complete. updateFromDownloadStatus is meant to be called repeatedly
 * during a download and rewrites the progress each time. The button handlers take their stored
 * action out before running it, so one press uses it up.
 */
#include "assets/AssetDownloaderProgressPopup.h"

#include <algorithm>
#include <cmath>

#include "app/Utils.h"
#include "data/Messages.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;

namespace {

// The leading line break puts the size on its own line below the message.
constexpr std::string_view kSizeLine = "\nTotal size: {0} MB";
constexpr std::string_view kPercentage = "{0}%";
constexpr std::string_view kDownloaded = "{0} MB / {1} MB";


// Whole numbers, a half going to the even neighbour, whatever the floating-point rounding mode.
long roundHalfEven(double value) {
    const double down = std::floor(value);
    // Lies from 0 up to but not including 1, for negative values too, because floor rounds down.
    // An exact half goes on to the parity check: 0.5 gives 0 and 1.5 gives 2.
    const double rest = value - down;
    if (rest > 0.5) return static_cast<long>(down) + 1;
    if (rest < 0.5) return static_cast<long>(down);
    const auto even = static_cast<long>(down);
    return even % 2 == 0 ? even : even + 1;
}

} // namespace

void AssetDownloaderProgressPopup::bind(TypeBuilder<AssetDownloaderProgressPopup>& b) {
    b.TROMO_FIELD(titleText)
        .TROMO_FIELD(messageText)
        .TROMO_FIELD(percentageText)
        .TROMO_FIELD(downloadedText)
        .TROMO_FIELD(confirmButtonObject)
        .TROMO_FIELD(cancelButtonObject)
        .TROMO_FIELD(progressSlider)
        .TROMO_FIELD(isNewTile)
        .TROMO_METHOD(onConfirm)
        .TROMO_METHOD(onCancel);
}

std::string AssetDownloaderProgressPopup::megabytes(std::uint64_t bytes) {
    // A small download can read as zero: 500000 bytes are about 0.48 MB and give "0".
    return std::to_string(roundHalfEven(static_cast<double>(bytes) / B2M));
}

std::string AssetDownloaderProgressPopup::percentage(double fraction) {
    // For example 0.125 becomes 12.5 and reads "12%".
    return fillIn(kPercentage, std::to_string(roundHalfEven(fraction * 100.0)));
}

bool AssetDownloaderProgressPopup::isShowing() const {
    // Also false when a parent object is hidden, whereas makeVisible looks at the popup's own
    // flag.
    return gameObject().activeInHierarchy();
}

std::string AssetDownloaderProgressPopup::message() const {
    return std::string(isNewTile ? ASSET_MESSAGE::NEW_REGISTERED_TILE_MESSAGE
                                 : ASSET_MESSAGE::NEW_ASSET_MESSAGE);
}

void AssetDownloaderProgressPopup::Show(long size, std::function<void()> confirmFunc,
                                        std::function<void()> cancelFunc) {
    // The size is cast to unsigned, so it must not be negative.
    setTexts(ASSET_MESSAGE::NEW_ASSET_TILE,
             message() + fillIn(kSizeLine, megabytes(static_cast<std::uint64_t>(size))));
    // Must come before setActions: the MESSAGE state shows both buttons, and setActions then hides
    // the one that has no action. In the other order a button without an action would be visible.
    setState(DOWNLOADER_STATE::MESSAGE);
    setActions(std::move(confirmFunc), std::move(cancelFunc));
    makeVisible();
}

void AssetDownloaderProgressPopup::Error(long size, std::function<void()> confirmFunc,
                                         std::function<void()> cancelFunc) {
    setTexts(ASSET_MESSAGE::CONNECTION_ERROR_TITLE,
             std::string(ASSET_MESSAGE::CONNECTION_ERROR_MESSAGE) +
                 fillIn(kSizeLine, megabytes(static_cast<std::uint64_t>(size))));
    setState(DOWNLOADER_STATE::MESSAGE);
    setActions(std::move(confirmFunc), std::move(cancelFunc));
    makeVisible();
}

void AssetDownloaderProgressPopup::updateFromDownloadStatus(const DownloadStatus& status) {
    setTexts(ASSET_MESSAGE::NEW_ASSET_TILE, message());
    const double fraction = status.fraction;
    if (Text* percent = percentageText.get()) percent->setText(percentage(fraction));
    if (Slider* slider = progressSlider.get()) {
        if (RectTransform* fillRect = slider->fillRect.get()) {
            // Below one percent the fill is hidden while the slider is held at 0.01. A fraction of
            // 0.004 therefore shows no fill and the text "0%".
            if (GameObject* area = fillRect->gameObject().parent()) area->SetActive(fraction >= 0.01);
        }
        slider->setValue(static_cast<float>(std::clamp(fraction, 0.01, 1.0)));
    }
    if (Text* amount = downloadedText.get())
        amount->setText(fillIn(kDownloaded, megabytes(status.downloadedBytes), megabytes(status.totalBytes)));
    // Hides both buttons, so the actions stored by Show cannot be pressed during the download.
    setState(DOWNLOADER_STATE::DOWNLOADING);
    makeVisible();
}

void AssetDownloaderProgressPopup::Hide() {
    gameObject().SetActive(false);
}

void AssetDownloaderProgressPopup::onConfirm() {
    // The member is emptied before the call. A second press then finds nothing to run, and an
    // action that calls Show or Error can store new actions without having them wiped afterwards.
    if (auto action = std::exchange(confirmAction, nullptr)) action();
}

void AssetDownloaderProgressPopup::onCancel() {
    auto action = std::exchange(cancelAction, nullptr);
    // The action may destroy the popup, so it is checked through a Ref before Hide touches it.
    Ref<AssetDownloaderProgressPopup> self(this);
    if (action) action();
    if (self) Hide();
}

void AssetDownloaderProgressPopup::OnEnable() {
    // In front of every other canvas, each time it comes up.
    Utils::bringCanvasToFront(gameObject());
}

void AssetDownloaderProgressPopup::setState(DOWNLOADER_STATE state) {
    _currentState = state;
    const bool downloading = state == DOWNLOADER_STATE::DOWNLOADING;
    if (GameObject* confirm = confirmButtonObject.get()) confirm->SetActive(!downloading);
    if (GameObject* cancel = cancelButtonObject.get()) cancel->SetActive(!downloading);
    // The percentage and amount texts sit with the slider in the template, so they come and go with it.
    if (Slider* slider = progressSlider.get()) slider->gameObject().SetActive(downloading);
}

void AssetDownloaderProgressPopup::setActions(std::function<void()> confirmFunc,
                                              std::function<void()> cancelFunc) {
    confirmAction = std::move(confirmFunc);
    cancelAction = std::move(cancelFunc);
    // A missing action hides its button; Error called with a null cancel action leaves just the
    // confirm button.
    if (GameObject* confirm = confirmButtonObject.get()) confirm->SetActive(static_cast<bool>(confirmAction));
    if (GameObject* cancel = cancelButtonObject.get()) cancel->SetActive(static_cast<bool>(cancelAction));
}

void AssetDownloaderProgressPopup::setTexts(std::string_view title, std::string body) {
    if (Text* t = titleText.get()) t->setText(std::string(title));
    if (Text* m = messageText.get()) m->setText(std::move(body));
}

void AssetDownloaderProgressPopup::makeVisible() {
    // Progress updates come through here repeatedly, so the object is activated just when it is
    // off.
    if (!gameObject().activeSelf()) gameObject().SetActive(true);
}

} // namespace tromo
