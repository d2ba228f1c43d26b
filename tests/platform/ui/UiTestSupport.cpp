/*
 * Turns a rect-laid object into the screen point a test presses.
 */
#include "UiTestSupport.h"

#include "platform/ui/UiLayout.h"

namespace tromo::platform::testing {

Vector2 UiFixture::centre(const GameObject& o) {
    return screenRect(*o.rectTransform()).center();
}

} // namespace tromo::platform::testing
