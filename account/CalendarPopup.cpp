/*
 * Binds what its base popup binds and adds nothing further.
 */
#include "account/CalendarPopup.h"

#include "platform/engine/Fields.h"

namespace tromo {

void CalendarPopup::bind(platform::TypeBuilder<CalendarPopup>& b) {
    bindBase(b);
}

} // namespace tromo
