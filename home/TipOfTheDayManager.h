#pragma once

#include "home/TipOfTheDay.h"
#include "platform/content/Assets.h"
#include "platform/content/ContentCatalogue.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"

#include <optional>
#include <string>
#include <vector>

namespace tromo {

// The tip of the day: drawn from the tips file by weight, and drawn again every two hours.
class TipOfTheDayManager : public platform::Component {
    TROMO_COMPONENT(TipOfTheDayManager)
public:
    static constexpr float MESSAGE_DURATION = 7200.0f;
    static platform::Ref<TipOfTheDayManager> instance;

    std::optional<std::vector<TipOfTheDay>> tipOfTheDays;
    std::optional<std::string> currentMessage;
    float messageDuration = 0;
    int weightedTotal = 0;
    bool isDataLoaded = false;
    platform::Event<const std::string&> OnTipChanged;

    // Loads the tips file once.
    platform::Routine LoadDataAsync();
    // Draws a tip by weight; nothing before the list has loaded, or when every weight is 0.
    void changeMessage();
    const std::optional<std::string>& Message() const { return currentMessage; }
    // The tip that a draw of `r` in [0, weightedTotal) picks: the first whose running sum of weights
    // passes r.
    static const TipOfTheDay* pick(const std::vector<TipOfTheDay>& tips, int r);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    platform::AssetHandle<platform::TextAsset> load_;
};

} // namespace tromo
