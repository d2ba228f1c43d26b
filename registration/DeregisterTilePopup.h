#pragma once

#include "app/BasePopup.h"
#include "platform/engine/Ref.h"

#include <string>

namespace tromo {

// Asks before a tile is given up; confirming sends the de-registration, whose waiting text and outcome
// are the roster client's.
class DeregisterTilePopup : public BasePopup {
    TROMO_COMPONENT(DeregisterTilePopup)
public:
    static platform::Ref<DeregisterTilePopup> instanceObject;
    // The `_id` of the tile to de-register.
    std::string currentId;

    // Replaces the popup shown with one for this tile.
    static void Create(std::string id);

    void init(std::string id);
    void onConfirmClicked();
    void close();

protected:
    void OnDestroy() override;
};

} // namespace tromo
