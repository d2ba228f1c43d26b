#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"
#include "roster_ui/RowTemplate.h"

#include <optional>
#include <string>
#include <vector>

namespace tromo::platform {
class Text;
}

namespace tromo {

// A row of versus values of a design, one text each, left to right.
class RosterVersusValues : public platform::Component {
    TROMO_COMPONENT(RosterVersusValues)
public:
    // The content key of the text template.
    std::string valuePrefab = "RosterVersusValue";
    std::vector<platform::Ref<platform::Text>> values;

    void setValues(std::vector<std::string> vals);

protected:
    void OnDestroy() override;

private:
    platform::Routine fill(std::vector<std::string> vals);

    RowTemplate template_;
    std::optional<platform::RoutineHandle> filling_;
};

} // namespace tromo
