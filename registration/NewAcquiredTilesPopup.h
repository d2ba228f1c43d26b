#pragma once

#include "app/BasePopup.h"
#include "data/Tile.h"
#include "platform/engine/Math.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"

#include <functional>
#include <optional>

namespace tromo {

class CardItem;

// The item of the roster grid that a new tile's card flies into. The grid is built above this folder, so
// whoever opens the popup describes its item: where it is drawn, the tile it shows, and what the grid
// does for it.
struct NewTileTarget {
    // The item's rectangle; the card flies to wherever it is drawn while the card is on its way.
    platform::Ref<platform::RectTransform> rect;
    // The item's current tile, which the card shows.
    Tile currentTile;
    // Scrolls the grid until the item is in view; empty when there is no grid to scroll.
    std::function<void()> scrollIntoView;
    // The item's pulse once the card has landed; empty: none.
    std::function<void()> pulse;
};

// Celebrates a tile registered in this run: its card drops in from above the screen, grows and spins with
// a sound; once the spin is over a tap sends it flying into its item of the roster grid, which pulses.
class NewAcquiredTilesPopup : public BasePopup {
    TROMO_COMPONENT(NewAcquiredTilesPopup)
public:
    NewTileTarget targetItem;
    platform::Ref<CardItem> tileCard;
    static platform::Ref<NewAcquiredTilesPopup> instance;
    // The spin; running while a close is not yet taken.
    platform::Sequence showTween;
    // Runs once when the popup is destroyed.
    std::function<void()> onClosed;
    bool isClosing = false;

    static constexpr float kArriveSeconds = 0.5f;
    static constexpr float kArriveScale = 2.0f;
    static constexpr float kFlySeconds = 0.3f;

    // Opens the popup for the item and hands it to `onCompleted` (if given) once it exists.
    static void Create(NewTileTarget item, std::function<void(NewAcquiredTilesPopup&)> onCompleted);
    // Whether a popup exists or is on its way: the grid announces one new tile at a time.
    static bool exists();

    void Init(NewTileTarget item);
    // The close button and any tap meant to close.
    void onCloseClick();

protected:
    void OnDestroy() override;

private:
    // The layout frame of the popup, which covers the screen.
    platform::Rect screenArea() const;
    // Where the item is drawn now, as the card's position, and the card's scale that matches its width.
    struct Placement {
        platform::Vector2 position;
        float scale = 1;
    };
    // None once the item (or the card) is gone.
    std::optional<Placement> itemPlacement() const;
    void flyToItem();

    platform::Tween flyTween_;
    static platform::RoutineHandle creation_;
};

} // namespace tromo
