/*
 * Lists the text component's fields with the type builder.
 */
#include "platform/render/TextMesh.h"

#include "platform/engine/Fields.h"

namespace tromo::platform {

void TextMesh::bind(TypeBuilder<TextMesh>& b) {
    b.TROMO_FIELD(text).TROMO_FIELD(color).TROMO_FIELD(characterSize).TROMO_FIELD(font).TROMO_FIELD(bold);
}

} // namespace tromo::platform
