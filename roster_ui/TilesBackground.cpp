/*
 * Covers a panel with player icons in staggered rows. Start launches build only once the roster's
 * sprites are loaded, and build waits for the icon template. The first icon made supplies the size
 * from which the row length and all positions follow. Filling ends when the sprites run out or the
 * allowed rows are full.
 */
#include "roster_ui/TilesBackground.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiLayout.h"
#include "roster_api/RosterManager.h"

namespace tromo {

using namespace platform;

void TilesBackground::bind(TypeBuilder<TilesBackground>& b) {
    b.TROMO_FIELD(rows).TROMO_FIELD(spacing).TROMO_FIELD(tilePrefab);
}

void TilesBackground::Start() {
    const RosterManager* roster = RosterManager::instance.get();
    if (!roster || !roster->didLoadSprites)
        return;
    StartRoutine(build());
}

Routine TilesBackground::build() {
    Ref<TilesBackground> self(this);
    const auto load = template_.load(tilePrefab);
    co_await load;
    if (!self)
        co_return;
    // Looked up again, since the roster seen in Start may have gone during the wait.
    const RosterManager* roster = RosterManager::instance.get();
    const RectTransform* panel = gameObject().rectTransform();
    if (!load.succeeded() || !roster || !panel) {
        if (!load.succeeded())
            Log::error("the tile wall cannot load its icon template " + tilePrefab);
        co_return;
    }
    const float panelWidth = uiFrame(*panel).rect.width;
    int perRow = 0;
    Vector2 icon{};
    for (std::size_t c = 0; c < roster->playerIconSprites.size(); ++c) {
        const PicturePtr& sprite = roster->playerIconSprites[c];
        if (!sprite)
            continue;
        GameObject* object = template_.make(gameObject());
        TilesBackgroundImage* tile = object ? object->GetComponent<TilesBackgroundImage>() : nullptr;
        RectTransform* rect = object ? object->rectTransform() : nullptr;
        if (!tile || !rect) {
            Log::error("the tile wall's icon template " + tilePrefab + " has no TilesBackgroundImage");
            if (object)
                Engine::current().Destroy(object);
            co_return;
        }
        if (perRow == 0) {
            // The template's size decides how many icons a row holds: as many as fit, and one more at
            // each end so that the staggered rows leave no gap at the edges.
            icon = rect->sizeDelta;
            // A panel 1000 wide with icons 150 wide gives 6 + 2 = 8 per row. The added 2 also
            // keeps the divisor below above zero when the icon has no width.
            perRow = (icon.x > 0 ? static_cast<int>(panelWidth / icon.x) : 0) + 2;
        }
        // Counts sprite positions, not icons made, so a null sprite leaves its place empty. With 8
        // per row, position 9 is row 1, column 1.
        const int row = static_cast<int>(c) / perRow, column = static_cast<int>(c) % perRow;
        // The icon had to be made before the row was known, as the first one supplies the size, so
        // the surplus one is removed here.
        if (row >= rows) {
            Engine::current().Destroy(object);
            break;
        }
        object->setName(sprite->name);
        if (Image* picture = tile->image.get()) {
            picture->sprite = sprite->name;
            picture->color = Color::white();
        }
        // Odd rows shift left by half an icon. With icons of 150 and spacing of 10, row 1, column
        // 1 lies at x 160 - 75 = 85 and y -160.
        rect->anchoredPosition = {(spacing.x + icon.x) * static_cast<float>(column) -
                                      (row % 2 == 1 ? icon.x / 2 : 0),
                                  -(spacing.y + icon.y) * static_cast<float>(row)};
        tiles.emplace_back(tile);
    }
}

void TilesBackground::OnDestroy() {
    template_.release();
}

} // namespace tromo
