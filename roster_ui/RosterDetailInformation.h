#pragma once

#include "data/Tile.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"

#include <functional>
#include <optional>
#include <string>

namespace tromo::platform {
class Button;
class GameObject;
class Image;
class Text;
} // namespace tromo::platform

namespace tromo {

class ListTTN;
class RosterFavoriteNotification;
class RosterItem;
class RosterTromos;
class RosterVersusValues;
class ToastMsg;

// The text side of the tile details: the player, level and copy id with the chooser among the user's
// copies, the design's series, type, CP, versus values and special features, and the favourite mark.
class RosterDetailInformation : public platform::Component {
    TROMO_COMPONENT(RosterDetailInformation)
public:
    platform::Ref<platform::Text> nameTxt;
    platform::Ref<platform::Text> levelTxt;
    platform::Ref<platform::GameObject> TTN_Panel;
    platform::Ref<ListTTN> listTTN;
    platform::Ref<platform::Text> tromoIdTxt;
    platform::Ref<ToastMsg> copyCodeToastMsg;
    platform::Ref<platform::GameObject> Basic_Panel;
    platform::Ref<platform::Text> seriesTxt;
    platform::Ref<platform::Text> typeTxt;
    platform::Ref<platform::Text> cpTxt;
    platform::Ref<platform::GameObject> VS_Panel;
    platform::Ref<RosterVersusValues> ballinValues;
    platform::Ref<RosterVersusValues> softValues;
    platform::Ref<platform::GameObject> Tromos_Panel;
    platform::Ref<RosterTromos> tromos;
    platform::Ref<platform::GameObject> favouriteButton;
    platform::Ref<platform::Image> favouriteIconImg;
    platform::Ref<platform::Text> deregisterText;
    // Says that the mark was set or cleared.
    platform::Ref<RosterFavoriteNotification> favoriteNotification;
    platform::Ref<RosterItem> currentRosterItem;
    // Set by the details popup: a copy was chosen.
    std::function<void(Tile&)> OnTileSelected;

    platform::Color favoriteColor{0.9f, 0.16f, 0.2f, 1};
    platform::Color notFavoriteColor{0.55f, 0.6f, 0.66f, 1};

    void setRoster(RosterItem& item);
    void DeregisterClicked();
    void onCodeClicked();
    void onListTTNClicked();
    void onTromoAnyWhereClicked();
    void onFavoriteClicked();

private:
    void showCopy(RosterItem& item);
    void chooseCopy(Tile& tile);

    platform::Subscription copyListChoice_;
};

} // namespace tromo
