/*
 * Only binds the dontHide flag; the component does nothing by itself.
 */
#include "input/DontHideCanvas.h"

#include "platform/engine/Fields.h"

namespace tromo {

void DontHideCanvas::bind(platform::TypeBuilder<DontHideCanvas>& b) {
    b.TROMO_FIELD(dontHide);
}

} // namespace tromo
