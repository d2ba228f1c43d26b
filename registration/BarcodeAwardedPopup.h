#pragma once

#include "app/BasePopup.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace tromo::platform {
class Text;
}

namespace tromo {

// Pages through titles and messages, paired by index: a next button on every page but the last, an OK
// button on the last. Used for the find-the-gold award.
class BarcodeAwardedPopup : public BasePopup {
    TROMO_COMPONENT(BarcodeAwardedPopup)
public:
    platform::Ref<platform::Text> messageText;
    platform::Ref<platform::Text> titleText;
    platform::Ref<platform::GameObject> okButtonObject;
    platform::Ref<platform::GameObject> nextButtonObject;
    // The colour the pages' titles are given.
    platform::Color titleColor = platform::Color::white();
    // Runs once when the popup is destroyed, for whatever reason.
    std::function<void()> closeAction;
    std::vector<std::string> titles;
    std::vector<std::string> messages;
    int messageIndex = 0;

    static platform::Ref<BarcodeAwardedPopup> instanceObject;

    // Without messages nothing opens and the close action runs at once. Otherwise replaces the popup shown
    // and hands the new one to `onCompleted`.
    static void Create(std::vector<std::string> titles, std::vector<std::string> messages,
                       std::function<void()> closeAction,
                       std::function<void(BarcodeAwardedPopup&)> onCompleted);

    void init(std::vector<std::string> newTitles, std::vector<std::string> newMessages,
              std::function<void()> action);
    void setTitle(const std::string& t, platform::Color TitleColor);
    void onNextClicked();
    void onCloseClicked();

protected:
    void OnDestroy() override;

private:
    void show(int index);
};

} // namespace tromo
