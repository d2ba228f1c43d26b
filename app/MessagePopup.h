#pragma once

#include <functional>
#include <string>

#include "app/BasePopup.h"
#include "platform/engine/Ref.h"

namespace tromo::platform {
class Text;
}

namespace tromo {

// A title, a message and a close button. At most one is shown; a new one replaces it.
class MessagePopup : public BasePopup {
    TROMO_COMPONENT(MessagePopup)
public:
    platform::Ref<platform::Text> titleText;
    platform::Ref<platform::Text> messageText;
    std::function<void()> closeAction;

    static platform::Ref<MessagePopup> instanceObject;

    // An empty title hides the title line. Destroying the popup, for whatever reason, runs
    // `closeAction` once.
    static void Create(std::string title, std::string message, std::function<void()> closeAction);

protected:
    void OnDestroy() override;

private:
    void show(const std::string& title, const std::string& message);
};

} // namespace tromo
