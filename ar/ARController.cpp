/*
 * Builds the list of image targets from the controller's children, folding repeated designs into
 * one entry, then activates the ones to show, one per frame. initImageTargets must run before
 * ActiveImageTargets, which works from imageTargetItems and singleDisplayItem as left by it.
 * findTarget searches the same list, which shrinks once the unwanted targets are destroyed.
 * Separately, the tracker's start sets the camera frame format and the app's frame rate.
 */
#include "ar/ARController.h"

#include "ar/BadgeManager.h"
#include "ar/ImageTargetItem.h"
#include "assets/AssetManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "roster_api/RosterManager.h"
#include "versus/GamePlayManager.h"

#include <algorithm>
#include <cmath>

namespace tromo {

using namespace platform;

Ref<ARController> ARController::instance;

void ARController::bind(TypeBuilder<ARController>& b) {
    b.TROMO_FIELD(editorSpace).TROMO_FIELD(editorRows);
}

void ARController::Awake() {
    instance = this;
    if (AssetManager* assets = AssetManager::instance.get()) {
        TargetTracker& tracker = assets->tracker();
        // The tracker usually started while the view was loading, before this controller existed.
        if (tracker.isInitialized())
            OnTrackerStarted();
        else
            trackerStarted_ = tracker.started.subscribe([this] { OnTrackerStarted(); });
    }
}

void ARController::OnDestroy() {
    // The camera's rate is only wanted while its view is open.
    Application::setTargetFrameRate(Application::kPlatformFrameRate);
    // The static reference is cleared only if it still names this controller, so a newer one that
    // has already taken over in Awake stays registered.
    if (instance.get() == this)
        instance = nullptr;
}

void ARController::OnTrackerStarted() {
    AssetManager* assets = AssetManager::instance.get();
    if (!assets)
        return;
    TargetTracker& tracker = assets->tracker();
    // Both values are read from the tracker only once it has started: Awake calls this directly or
    // through the started subscription.
    cameraFrameFormat = tracker.frameFormat();
    Application::setTargetFrameRate(static_cast<int>(std::lround(tracker.recommendedFrameRate())));
}

namespace {

template <class T> void appendDistinct(std::vector<T>& list, const T& value) {
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

// Folds a duplicate entry (another level of the same printed design) into the entry it repeats.
void mergeDuplicate(ImageTargetItem& target, const ImageTargetItem& duplicate) {
    // The surviving entry takes over SKUs and levels without repeats, and its own level never ends
    // up in otherLevels. Example: a target of level A with others {B} and a duplicate of level C
    // with others {A, B} collects B, C, A; erasing A leaves {B, C}.
    for (const std::string& sku : duplicate.SKUList)
        appendDistinct(target.SKUList, sku);
    std::vector<LEVEL> levels;
    for (LEVEL lv : target.otherLevels)
        appendDistinct(levels, lv);
    appendDistinct(levels, duplicate.level);
    for (LEVEL lv : duplicate.otherLevels)
        appendDistinct(levels, lv);
    std::erase(levels, target.level);
    target.otherLevels = std::move(levels);
}

} // namespace

void ARController::initImageTargets() {
    imageTargetItems.clear();
    for (ImageTargetItem* item : GetComponentsInChildren<ImageTargetItem>(true)) {
        if (!item->isDuplicated()) {
            imageTargetItems.emplace_back(item);
            continue;
        }
        mergeDuplicate(*item->duplicateTarget, *item);
        Engine::current().Destroy(&item->gameObject());
    }
    // Initialisation waits until all duplicates are merged, so each survivor starts with its
    // complete SKU and level lists.
    for (auto& item : imageTargetItems) {
        if (item)
            item->firstInit();
    }
    GamePlayManager* game = GamePlayManager::instance.get();
    if (!game || !game->SingleARTargetTile)
        return;
    // When the game asks for a single tile, the first target whose badge manager holds a tile with
    // that id becomes the only one shown.
    const std::string& wanted = game->SingleARTargetTile->_id;
    for (auto& item : imageTargetItems) {
        BadgeManager* badges = item ? item->badgeManager.get() : nullptr;
        if (!badges)
            continue;
        const auto tiles = badges->tileInfos();
        if (std::any_of(tiles.begin(), tiles.end(), [&](const Tile* t) { return t->_id == wanted; })) {
            singleDisplayItem = item;
            return;
        }
    }
}

Routine ARController::ActiveImageTargets(std::function<void(float)> progressCallback,
                                         std::function<void()> finishCallback) {
    // The routine can outlive the controller while it waits for a frame, so it keeps a reference
    // to test after each wait.
    Ref<ARController> self = this;
    auto progress = [&](float p) {
        if (progressCallback)
            progressCallback(p);
    };
    if (ImageTargetItem* single = singleDisplayItem.get()) {
        single->transform().setPosition(Vector3::zero());
        single->gameObject().SetActive(true);
        progress(1);
        if (finishCallback)
            finishCallback();
        co_return;
    }
    RosterManager* roster = RosterManager::instance.get();
    std::vector<Ref<ImageTargetItem>> kept;
    for (auto& ref : imageTargetItems) {
        ImageTargetItem* item = ref.get();
        if (!item)
            continue;
        BadgeManager* badges = item->badgeManager.get();
        const bool owned = badges && !badges->tileInfos().empty();
        const bool hidden = roster && item->playerConfig && roster->isHiddenRoster(item->playerConfig->NAME);
        // A DLC target stays only if the user has tiles for it, other targets stay without any,
        // and a hidden roster removes a target even when it is owned.
        if ((!item->IsDLC() || owned) && !hidden)
            kept.push_back(ref);
        else
            Engine::current().Destroy(&item->gameObject());
    }
    imageTargetItems = kept;
    const std::size_t count = kept.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (ImageTargetItem* item = kept[i].get()) {
            // The division is fractional, so x grows steadily while z cycles through the rows.
            // With the defaults of 3 and 3, target 4 stands at x = 3 * 4 / 3 = 4 and z = 3 * (4 %
            // 3) = 3.
            const float x = editorSpace * static_cast<float>(i) / static_cast<float>(editorRows);
            const float z =
                editorSpace * static_cast<float>(i % static_cast<std::size_t>(std::max(editorRows, 1)));
            item->transform().setPosition({x, 0, z});
            item->gameObject().SetActive(true);
        }
        co_await endOfFrame();
        if (!self)
            co_return;
        // Counting from i + 1 makes the last report exactly 1: four targets give 0.25, 0.5, 0.75,
        // 1. With no targets kept, only finishCallback runs.
        progress(static_cast<float>(i + 1) / static_cast<float>(count));
    }
    if (finishCallback)
        finishCallback();
}

ImageTargetItem* ARController::findTarget(std::string_view targetName) const {
    for (auto& item : imageTargetItems) {
        if (item && item->targetName() == targetName)
            return item.get();
    }
    return nullptr;
}

} // namespace tromo
