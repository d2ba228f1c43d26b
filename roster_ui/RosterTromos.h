#pragma once

#include "data/MasterTile.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"
#include "roster_ui/RosterTromoItem.h"
#include "roster_ui/RowTemplate.h"

#include <optional>
#include <string>
#include <vector>

namespace tromo {

// The special features of a design, one entry each, stacked downwards; entries are kept and reused
// from one design to the next.
class RosterTromos : public platform::Component {
    TROMO_COMPONENT(RosterTromos)
public:
    // The content key of the entry template.
    std::string itemPrefab = "RosterTromoItem";
    std::vector<platform::Ref<RosterTromoItem>> items;

    void SetTromos(std::vector<MasterTileTromo> tromos);

protected:
    void OnDestroy() override;

private:
    platform::Routine fill(std::vector<MasterTileTromo> tromos);

    RowTemplate template_;
    std::optional<platform::RoutineHandle> filling_;
};

} // namespace tromo
