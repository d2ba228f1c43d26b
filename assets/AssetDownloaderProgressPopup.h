#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/content/ContentRequest.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo::platform {
class Slider;
class Text;
} // namespace tromo::platform

namespace tromo {

// The one popup of content delivery: asks permission to download (with the size), shows the progress,
// and reports a connection error with a retry button. It lives hidden under the asset manager and is
// shown and hidden, never destroyed; while it shows, the back key leaves the app alone.
class AssetDownloaderProgressPopup : public platform::Component {
    TROMO_COMPONENT(AssetDownloaderProgressPopup)
public:
    enum class DOWNLOADER_STATE : int { MESSAGE = 0, DOWNLOADING = 1 };

    static constexpr double B2M = 1048576.0;

    platform::Ref<platform::Text> titleText;
    platform::Ref<platform::Text> messageText;
    platform::Ref<platform::Text> percentageText;
    platform::Ref<platform::Text> downloadedText;
    platform::Ref<platform::GameObject> confirmButtonObject;
    platform::Ref<platform::GameObject> cancelButtonObject;
    // A 0..1 slider; its fill area (the fill's parent) is hidden below 1 % of progress.
    platform::Ref<platform::Slider> progressSlider;
    std::function<void()> confirmAction;
    std::function<void()> cancelAction;
    DOWNLOADER_STATE _currentState = DOWNLOADER_STATE::MESSAGE;
    // Chooses the message: the one for a newly registered tile, or the general one.
    bool isNewTile = false;

    bool isDownloading() const { return _currentState == DOWNLOADER_STATE::DOWNLOADING; }
    bool isShowing() const;

    // The question: may `size` bytes be downloaded?
    void Show(long size, std::function<void()> confirmFunc, std::function<void()> cancelFunc);
    // A failed download, with the size that was to be fetched.
    void Error(long size, std::function<void()> confirmFunc, std::function<void()> cancelFunc);
    void updateFromDownloadStatus(const platform::DownloadStatus& status);
    void Hide();

    // Bound to the buttons. Confirm runs its action once and leaves the popup up; cancel runs its action
    // once and hides the popup.
    void onConfirm();
    void onCancel();

    // A byte count in whole megabytes, halves to the even neighbour (2.5 MB reads "2", 3.5 MB "4").
    static std::string megabytes(std::uint64_t bytes);
    // A fraction (0..1) as a whole percentage, rounded the same way.
    static std::string percentage(double fraction);

protected:
    void OnEnable() override;

private:
    void setState(DOWNLOADER_STATE state);
    void setActions(std::function<void()> confirmFunc, std::function<void()> cancelFunc);
    void setTexts(std::string_view title, std::string message);
    std::string message() const;
    void makeVisible();
};

} // namespace tromo
