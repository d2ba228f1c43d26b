/*
 * Turns three drop-down positions into a calendar date and back, and counts an age from it. init
 * fills the lists when the component wakes; setDate and GetDate then convert between zero-based
 * positions and date parts with the same offsets. The lists themselves hold the choice, so nothing
 * is cached here, and an impossible date travels as none from GetDate to GetAge.
 */
#include "account/DateSelector.h"

#include "platform/engine/Fields.h"
#include "platform/ui/Dropdown.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <string>
#include <vector>

namespace tromo {

using namespace platform;
using namespace std::chrono;

namespace {

constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A missing list reads as position 0, which GetDate takes as day 1, January or 1905.
int chosen(const Ref<Dropdown>& list) {
    const Dropdown* d = list.get();
    return d ? d->value() : 0;
}

void choose(const Ref<Dropdown>& list, int index) {
    if (Dropdown* d = list.get())
        d->setValue(index);
}

} // namespace

void DateSelector::bind(TypeBuilder<DateSelector>& b) {
    b.TROMO_FIELD(dayDropdown).TROMO_FIELD(monthDropdown).TROMO_FIELD(yearDropdown);
}

void DateSelector::Awake() {
    init();
}

local_time<seconds> DateSelector::localNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0: tm_year 124 with tm_mon 1 is February 2024.
    const year_month_day date{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                              day{static_cast<unsigned>(local.tm_mday)}};
    return local_days{date} + hours{local.tm_hour} + minutes{local.tm_min} + seconds{local.tm_sec};
}

// A birth on 1 January 2000 gives 13 from 28 December 2012 on: 4745 days / 365, the four leap days
// bringing it forward.
int DateSelector::ageAt(year_month_day birth, local_time<seconds> now) {
    const auto days = floor<std::chrono::days>(now - local_days{birth}).count();
    // A date still to come is no age, rather than a negative one.
    return static_cast<int>(std::max<decltype(days)>(0, days) / 365);
}

void DateSelector::init() {
    const int thisYear = static_cast<int>(year_month_day{floor<days>(localNow())}.year());
    std::vector<std::string> dayOptions, monthOptions, yearOptions;
    for (int d = 1; d <= 31; ++d)
        dayOptions.push_back(std::to_string(d));
    monthOptions.assign(kMonths.begin(), kMonths.end());
    for (int y = kFirstYear; y <= thisYear; ++y)
        yearOptions.push_back(std::to_string(y));
    const auto fill = [](const Ref<Dropdown>& list, const std::vector<std::string>& options) {
        if (Dropdown* d = list.get()) {
            // Clearing first lets init run again without doubling the options.
            d->ClearOptions();
            d->AddOptions(options);
        }
    };
    fill(dayDropdown, dayOptions);
    fill(monthDropdown, monthOptions);
    fill(yearDropdown, yearOptions);
}

// 15 March 2010 chooses positions 14, 2 and 105.
void DateSelector::setDate(year_month_day date) {
    choose(dayDropdown, static_cast<int>(static_cast<unsigned>(date.day())) - 1);
    choose(monthDropdown, static_cast<int>(static_cast<unsigned>(date.month())) - 1);
    choose(yearDropdown, static_cast<int>(date.year()) - kFirstYear);
}

std::optional<year_month_day> DateSelector::GetDate() const {
    const year_month_day date{year{kFirstYear + chosen(yearDropdown)},
                              month{static_cast<unsigned>(chosen(monthDropdown) + 1)},
                              day{static_cast<unsigned>(chosen(dayDropdown) + 1)}};
    // ok() knows leap years too: 29 February passes for 2024 but not for 2023.
    if (!date.ok())
        return std::nullopt;
    return date;
}

std::optional<int> DateSelector::GetAge() const {
    const auto date = GetDate();
    if (!date)
        return std::nullopt;
    return ageAt(*date, localNow());
}

} // namespace tromo
