/*
 * Registers its fields through bindFields and adds none of its own.
 */
#include "input/ButtonActiveClick.h"

#include "platform/engine/Fields.h"

namespace tromo {

void ButtonActiveClick::bind(platform::TypeBuilder<ButtonActiveClick>& b) {
    bindFields(b);
}

} // namespace tromo
