#pragma once

#include "data/Roster.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo::platform {
class Text;
}

namespace tromo {

class ToastMsg;

// The roster page's header line: the user's public id, the tile count and the count of distinct designs.
class RosterHeader : public platform::Component {
    TROMO_COMPONENT(RosterHeader)
public:
    platform::Ref<platform::Text> tromoIdTxt;
    // Kept for the layout; nothing fills it.
    platform::Ref<platform::Text> joinedDateTxt;
    platform::Ref<platform::Text> totalTileTxt;
    platform::Ref<platform::Text> uniqueTileTxt;
    // The page's sort button text; the page fills it.
    platform::Ref<platform::Text> SearchFilterButtonText;
    platform::Ref<ToastMsg> tromoIdToastMsg;

    void onGetRoster(const Roster& result);
    // A signed-in user's id goes to the clipboard, with a toast.
    void onTromoIdClicked();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    platform::Subscription rosterSubscription_;
};

} // namespace tromo
