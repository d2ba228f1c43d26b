/*
 * Binds the page's tutorial state as a component field.
 */
#include "ar/ARTutorial.h"

#include "platform/engine/Fields.h"

namespace tromo {

void ARTutorial::bind(platform::TypeBuilder<ARTutorial>& b) {
    b.TROMO_FIELD(state);
}

} // namespace tromo
