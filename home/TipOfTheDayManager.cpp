/*
 * Loads the weighted list of tips, draws one at random whenever the current one has run its time,
 * and announces it through `OnTipChanged`. `Start` begins the load, `Update` counts the time down,
 * and `changeMessage` does the drawing. Until the list is there, drawing does nothing.
 */
#include "home/TipOfTheDayManager.h"

#include "assets/AssetManager.h"
#include "data/RandomHelper.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/engine/Time.h"

#include <numeric>

namespace tromo {

using namespace platform;

Ref<TipOfTheDayManager> TipOfTheDayManager::instance;

void TipOfTheDayManager::bind(TypeBuilder<TipOfTheDayManager>& b) {
    b.TROMO_METHOD(changeMessage);
}

void TipOfTheDayManager::Awake() {
    instance = this;
}

void TipOfTheDayManager::Start() {
    // The content catalogue is ready by the time a scene with tips opens, so the list loads with it.
    StartRoutine(LoadDataAsync());
    changeMessage();
}

void TipOfTheDayManager::Update() {
    messageDuration -= Time::deltaTime();
    if (messageDuration <= 0)
        changeMessage();
}

Routine TipOfTheDayManager::LoadDataAsync() {
    if (isDataLoaded)
        co_return;
    // Set before the wait, so that a second call during the load does not start another.
    isDataLoaded = true;
    const AssetManager* assets = AssetManager::instance.get();
    ContentCatalogue* content = services().content;
    if (!assets || !content || !assets->TipOfTheDayRef.isSet()) {
        Log::warning("tips: no tips file to load");
        co_return;
    }
    load_ = content->load<TextAsset>(assets->TipOfTheDayRef.key);
    const auto loading = load_.operation();
    co_await loading;
    if (!loading.succeeded()) {
        Log::error("tips: " + loading.error().describe());
        co_return;
    }
    JsonReport report;
    auto tips = parseRecord<std::vector<TipOfTheDay>>(loading.value()->text, &report);
    for (const std::string& line : report.lines)
        Log::warning("tips: " + line);
    if (!tips)
        co_return;
    // The sum of the weights is the range of the draw and must match the list stored next.
    weightedTotal = std::accumulate(tips->begin(), tips->end(), 0,
                                    [](int sum, const TipOfTheDay& tip) { return sum + tip.weightedChance; });
    tipOfTheDays = std::move(*tips);
    co_await nextFrame();
}

const TipOfTheDay* TipOfTheDayManager::pick(const std::vector<TipOfTheDay>& tips, int r) {
    int sum = 0;
    for (const TipOfTheDay& tip : tips) {
        // Each tip owns a stretch of numbers as long as its weight: with weights 2 and 3, 0 and 1
        // pick the first tip, 2 to 4 the second, and 5 or more gives null. A weight of 0 is never
        // picked.
        sum += tip.weightedChance;
        if (r < sum)
            return &tip;
    }
    return nullptr;
}

void TipOfTheDayManager::changeMessage() {
    // Returning before the time is reset leaves it run down, so `Update` tries again each frame
    // and the first tip appears soon after the list arrives.
    if (!tipOfTheDays)
        return;
    messageDuration = MESSAGE_DURATION;
    // With no weight to draw from, the current message stays and the next try waits a full
    // duration.
    if (weightedTotal <= 0)
        return;
    const TipOfTheDay* tip = pick(*tipOfTheDays, RandomHelper::Range(0, weightedTotal));
    if (!tip)
        return;
    currentMessage = tip->message;
    OnTipChanged.invoke(tip->message);
}

void TipOfTheDayManager::OnDestroy() {
    load_.release();
}

} // namespace tromo
