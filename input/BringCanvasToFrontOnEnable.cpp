/*
 * Passes its own object to Utils on each enable, so switching a canvas off and on raises it again;
 * it has no fields to bind.
 */
#include "input/BringCanvasToFrontOnEnable.h"

#include "app/Utils.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"

namespace tromo {

using namespace platform;

void BringCanvasToFrontOnEnable::bind(TypeBuilder<BringCanvasToFrontOnEnable>&) {}

void BringCanvasToFrontOnEnable::OnEnable() {
    Utils::bringCanvasToFront(gameObject());
}

} // namespace tromo
