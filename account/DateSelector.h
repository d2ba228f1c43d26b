#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

#include <chrono>
#include <optional>

namespace tromo::platform {
class Dropdown;
}

namespace tromo {

// A date chosen with three drop-down lists: day (1 to 31, whatever the month), month (Jan to Dec) and
// year (1905 to this year, ascending). Option i of a list is day i + 1, month i + 1 and year 1905 + i.
class DateSelector : public platform::Component {
    TROMO_COMPONENT(DateSelector)
public:
    static constexpr int kFirstYear = 1905;

    platform::Ref<platform::Dropdown> dayDropdown;
    platform::Ref<platform::Dropdown> monthDropdown;
    platform::Ref<platform::Dropdown> yearDropdown;

    // Fills the three lists (done when the selector wakes).
    void init();
    // Chooses the options of the date; a year outside the list is held at its nearest end.
    void setDate(std::chrono::year_month_day date);
    // The chosen date, or none when the month has no such day (the 31st of April).
    std::optional<std::chrono::year_month_day> GetDate() const;
    // Whole 365-day years from the chosen date's midnight to the current local date and time, leap days
    // not counted apart; none when the chosen date is none.
    std::optional<int> GetAge() const;

    // The local date and time now, as a point on the local calendar.
    static std::chrono::local_time<std::chrono::seconds> localNow();
    // The ages as GetAge counts them, from a birth date to a moment.
    static int ageAt(std::chrono::year_month_day birth, std::chrono::local_time<std::chrono::seconds> now);

protected:
    void Awake() override;
};

} // namespace tromo
