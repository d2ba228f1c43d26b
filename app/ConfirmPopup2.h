#pragma once

#include <functional>
#include <string>

#include "app/BasePopup.h"
#include "platform/engine/Ref.h"

namespace tromo::platform {
class Text;
}

namespace tromo {

// A yes/no question. The yes and no buttons run their action and close; closing any other way runs
// neither.
class ConfirmPopup2 : public BasePopup {
    TROMO_COMPONENT(ConfirmPopup2)
public:
    platform::Ref<platform::Text> titleTMP;
    platform::Ref<platform::Text> messageTMP;
    platform::Ref<platform::Text> warningTMP;
    std::function<void()> yesAction;
    std::function<void()> noAction;

    static platform::Ref<ConfirmPopup2> instance;

    static void Create(std::string title, std::string message, std::string warn, std::function<void()> yesAction,
                       std::function<void()> noAction);

    void onYesClicked();
    void onNoClicked();
};

} // namespace tromo
