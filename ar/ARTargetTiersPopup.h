#pragma once

#include "app/BasePopup.h"
#include "data/Definitions.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tromo::platform {
class RectTransform;
class Text;
} // namespace tromo::platform

namespace tromo {

class LevelButtonARTargetTiersPopup;

// Asks which level a tracked tile shows when one printed design stands for several levels. Targets found
// together each ask in turn: a popup created while others are open waits hidden until those have closed.
class ARTargetTiersPopup : public BasePopup {
    TROMO_COMPONENT(ARTargetTiersPopup)
public:
    platform::Ref<platform::RectTransform> container;
    platform::Ref<platform::Text> titleTMP;
    platform::Ref<platform::Text> messageTMP;
    // The template of a level button; the buttons are copies of it, stacked under `levelList` in order.
    nlohmann::json levelButtonPrefab;
    platform::Ref<platform::RectTransform> levelList;
    std::vector<platform::Ref<LevelButtonARTargetTiersPopup>> levelButtons;
    std::function<void(LEVEL)> OnLevelSelected;
    std::function<void()> onClosed;

    // The open level popups, the one shown first.
    static const std::vector<platform::Ref<ARTargetTiersPopup>>& instances() { return _instances; }

    static void Create(std::string playerName, std::vector<LEVEL> levels,
                       std::function<void(ARTargetTiersPopup&)> onCompleted);
    void init(const std::string& playerName, const std::vector<LEVEL>& levels);
    void close();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void onLevelClicked(LEVEL level);

    static std::vector<platform::Ref<ARTargetTiersPopup>> _instances;
    std::vector<platform::Subscription> clicks_;
};

} // namespace tromo
