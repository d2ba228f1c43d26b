/*
 * Names the tile's image reference to the type builder, its one field.
 */
#include "roster_ui/TilesBackgroundImage.h"

#include "platform/engine/Fields.h"
#include "platform/ui/Image.h"

namespace tromo {

void TilesBackgroundImage::bind(platform::TypeBuilder<TilesBackgroundImage>& b) {
    b.TROMO_FIELD(image);
}

} // namespace tromo
