/*
 * Fills a card from a tile, naming the object first so that this happens even without an image to
 * draw on.
 */
#include "registration/CardItem.h"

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
    Image* picture = image.get();
    if (!picture)
        return;
    const RosterManager* roster = RosterManager::instance.get();
    // A missing roster manager takes the same path as a tile for which no artwork is found.
    const PicturePtr artwork = roster ? roster->getItemSprite(&tile) : nullptr;
    picture->sprite = artwork ? artwork->name : std::string();
}

} // namespace tromo
