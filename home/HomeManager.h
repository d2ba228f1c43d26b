#pragma once

#include "app/Navigator.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/TypeRegistry.h"

#include <functional>

namespace tromo {

class PageSwiper;

// The controller of the home scene: a short sequence of states when the scene is entered (the user-name
// offer, then the version gate), the page strip kept in step with the navigation bar, and the buttons
// that leave for the other screens.
class HomeManager : public platform::Component {
    TROMO_COMPONENT(HomeManager)
public:
    enum class HOME_STATE : int { STARTUP = 0, USERNAME = 1, VERSION = 2, DONE = 3 };

    platform::Ref<platform::GameObject> settingButton;
    platform::Ref<Navigator> navigator;
    platform::Ref<PageSwiper> pageSwiper;

    // The popups the home screen opens that belong to folders built above it (the versus mode, the
    // settings). The folder that owns a popup fills its entry when the app's types are registered; an
    // entry left empty logs that the popup is missing and opens nothing.
    struct Screens {
        std::function<void()> gameModePopup;
        std::function<void()> settingsPopup;
    };
    static Screens screens;

    HOME_STATE currentState() const { return currentState_; }
    // Stores the state and runs its entry action, which may move on to the next state at once.
    void setCurrentState(HOME_STATE state);
    // Not before the sequence is done, and while any popup is open.
    bool isBusy() const;

    // Guarded: they do nothing while the home screen is busy.
    void OnGamePlayBtnClick();
    void onDiscordBtnClicked();
    void onSettingBtnClicked();
    void OnTromoHVLShopButtonClick();
    void onTromoAnywhereClicked();
    // Always available.
    void OnARViewBtnClick();
    void onRegisterButtonClick();
    void OnTutorialRegisterClick();
    void DiamonClick();
    void OpenWebHomePage();

    // What the AR-view and place-anywhere buttons do, for every button of the scene that offers them.
    static void openARView();
    // The place-anywhere room needs a registered tile to stand on; without one the user is told so.
    static void openTromoAnywhere();

protected:
    void Start() override;

private:
    void OnNavItemActivated(Navigator::NAV_ITEM_TYPE type);
    void OnCurrentPageIdxChanged(int page);

    HOME_STATE currentState_ = HOME_STATE::STARTUP;
    platform::Subscription navItemActivated_;
    platform::Subscription pageIdxChanged_;
};

} // namespace tromo
