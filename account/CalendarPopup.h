#pragma once

#include "app/BasePopup.h"

namespace tromo {

// A popup with nothing of its own to do: the back key closes it, as it closes any popup.
class CalendarPopup : public BasePopup {
    TROMO_COMPONENT(CalendarPopup)
};

} // namespace tromo
