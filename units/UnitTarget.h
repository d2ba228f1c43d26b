#pragma once

#include "platform/engine/Component.h"

#include <string>
#include <vector>

namespace tromo {

class Tile;

// The tracked tile that shows a figure, as the figures see it. The AR view's image targets implement it,
// so that figures, which the AR view is built on, never depend on the AR view itself.
class UnitTarget : public platform::Component {
public:
    // The animator trigger of the versus contact the target stands in; empty without one.
    virtual std::string currentVersusTrigger() const = 0;
    // Whether an AR event is running for the target.
    virtual bool hasCurrentEvent() const = 0;
    // The tile the target's badges show, or none.
    virtual const Tile* currentTile() const = 0;
    // The series text of the target's design ("1", "2" ...).
    virtual std::string seriesText() const = 0;
    // The SKUs of the target's design.
    virtual std::vector<std::string> skuList() const = 0;
    virtual void HideLevelText(bool hide) = 0;
    virtual void ShowGoldVFX(bool show) = 0;
    // Ends the target's contact animation and shows its own figure again.
    virtual void stopContactAnim() = 0;
};

} // namespace tromo
