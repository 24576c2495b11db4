#pragma once

#include <cstdint>
#include <string>

#include "framework/core/data/DateTime.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/PickerScrollRect.h"
#include "platform/engine/ui/StringPicker.h"

namespace vesko {

// The year, month and day wheels of the date pickers. The template sets the three wheels, their entry
// counts (the year wheel's sets the last year: entry i is year 1901 + i) and wires each wheel's
// entry-selected event to OnSelectItem, which keeps the day wheel as long as the selected month.
class MassiveDatePicker : public engine::StringPicker {
public:
    enum Column : int { kColumnYear = 0, kColumnMonth = 1, kColumnDay = 2 };

    engine::Ref<engine::PickerScrollRect> m_YearPickerScrollRect;
    engine::Ref<engine::PickerScrollRect> m_MonthPickerScrollRect;
    engine::Ref<engine::PickerScrollRect> m_DayPickerScrollRect;
    DateTime m_BaseDay{1901, 1, 1};
    // The indices last seen by OnSelectItem.
    int32_t nYearIndex = 0;
    int32_t nMonthIndex = 0;
    int32_t nDayIndex = 0;

    // Opens the wheels at the date; a year before the first one shows the first, one after the last the
    // last. The day wheel follows a pass later, once the month has set its length.
    void SetDate(const DateTime& a_date);
    // Ends the year wheel at a_nYear (from the first year on), whatever the template set; before SetDate.
    void EndYearAt(int a_nYear);
    // The date on the wheels, at midnight. A day beyond the selected month's length (the day wheel not yet
    // shortened) answers the month's last day.
    DateTime GetDate() const;

    std::string GetText(int a_nColumnIndex, int a_nIndex) override;
    void OnSelectItem(int a_nIndex) override;
};

}  // namespace vesko
