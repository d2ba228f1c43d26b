/*
 * Turns the activation of the bar's buttons into one event that carries the item's type. Start
 * subscribes to the buttons, and NavItemActivated passes a report on only while the button's
 * toggle is on. ActiveIndex works the other way and switches a button on from code.
 */
#include "app/Navigator.h"

#include <algorithm>

#include "app/NavigatorButton.h"
#include "app/Utils.h"
#include "platform/engine/Fields.h"
#include "platform/ui/Toggle.h"

namespace tromo {

using namespace platform;

void Navigator::bind(TypeBuilder<Navigator>& b) { b.TROMO_FIELD(buttons).TROMO_METHOD(OpenShop).TROMO_METHOD(OpenStadiumPage); }

void Navigator::Start() {
    buttonSubscriptions_.clear();
    std::vector<NavigatorButton*> subscribed;
    for (auto& button : buttons) {
        NavigatorButton* b = button.get();
        // A button listed twice still reports once.
        if (!b || std::find(subscribed.begin(), subscribed.end(), b) != subscribed.end()) continue;
        subscribed.push_back(b);
        buttonSubscriptions_.push_back(b->OnActivated.subscribe([this](NavigatorButton& btn) { NavItemActivated(btn); }));
    }
}

void Navigator::NavItemActivated(NavigatorButton& btn) {
    Toggle* toggle = btn.toggle.get();
    if (toggle && toggle->isOn) OnItemActivated.invoke(btn.Type);
}

// The index is a position in `buttons`. With four buttons, -1 and 4 are both ignored.
void Navigator::ActiveIndex(int index, bool shouldCallback) {
    if (index < 0 || index >= static_cast<int>(buttons.size())) return;
    if (NavigatorButton* button = buttons[static_cast<std::size_t>(index)].get()) button->SetActivated(shouldCallback);
}

void Navigator::OpenShop() { Utils::OpenShop(); }

void Navigator::OpenStadiumPage() { Utils::OpenStadiumPage(); }

} // namespace tromo
