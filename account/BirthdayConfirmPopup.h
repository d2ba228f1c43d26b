#pragma once

#include "app/BasePopup.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

#include <functional>
#include <vector>

namespace tromo::platform {
class Button;
}

namespace tromo {

class DateSelector;

// The age gate: asks for the date of birth once per installation. Under 13 (in 365-day years) the app
// tells the user and ends; otherwise the date is stored and the gate never shows again.
class BirthdayConfirmPopup : public BasePopup {
    TROMO_COMPONENT(BirthdayConfirmPopup)
public:
    static constexpr int kMinimumAge = 13;

    static platform::Ref<platform::GameObject> instanceObject;
    platform::Ref<platform::Button> continueButton;
    platform::Ref<DateSelector> birthSelector;

    // With a birth date already stored, calls back at once and opens nothing. Otherwise replaces an
    // open age gate and calls back as soon as the new one is open, without waiting for the answer.
    static void Create(std::function<void()> finishCallback);

    // Any of the lists changed.
    void onValueChanged(int v);
    void continuePressed();
    void close();
    void termAndPrivacy();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    std::vector<platform::Subscription> listSubscriptions_;
};

} // namespace tromo
