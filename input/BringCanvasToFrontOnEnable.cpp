#include "input/BringCanvasToFrontOnEnable.h"

#include "app/Utils.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"

namespace tromo {

using namespace platform;

void BringCanvasToFrontOnEnable::bind(TypeBuilder<BringCanvasToFrontOnEnable>&) {}

void BringCanvasToFrontOnEnable::OnEnable() {
    if (Canvas* canvas = GetComponent<Canvas>())
        canvas->sortingOrder = Utils::MaxSortingOrderCanvas() + 1;
}

} // namespace tromo
