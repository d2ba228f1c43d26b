#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"
#include "roster_ui/RowTemplate.h"
#include "roster_ui/TilesBackgroundImage.h"

#include <string>
#include <vector>

namespace tromo {

// A decorative wall of the catalogue's player icons in white, in staggered rows across its panel.
class TilesBackground : public platform::Component {
    TROMO_COMPONENT(TilesBackground)
public:
    int rows = 10;
    platform::Vector2 spacing{12, 12};
    // The content key of the icon template.
    std::string tilePrefab = "TilesBackgroundImage";
    std::vector<platform::Ref<TilesBackgroundImage>> tiles;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    platform::Routine build();

    RowTemplate template_;
};

} // namespace tromo
