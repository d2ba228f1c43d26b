/*
 * Names the card's object after the tile's player and gives its image the artwork the roster
 * manager finds for that tile, leaving the sprite as it was when any of these is missing.
 */
#include "roster_ui/CardItem.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "roster_api/RosterManager.h"

namespace tromo {

using namespace platform;

void CardItem::bind(TypeBuilder<CardItem>& b) {
    b.TROMO_FIELD(image);
}

void CardItem::init(const Tile& tile) {
    gameObject().setName(tile.Player);
    const RosterManager* roster = RosterManager::instance.get();
    if (const PicturePtr art = roster ? roster->getItemSprite(&tile) : nullptr) {
        if (Image* picture = image.get())
            picture->sprite = art->name;
    }
}

} // namespace tromo
