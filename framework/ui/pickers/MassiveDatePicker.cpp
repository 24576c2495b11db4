/*
 * Turns a date into entries of three wheels and reads the wheels back into a date, counting from
 * entry 0 for the first year, January and the 1st. Setting a date places the year and the month at
 * once and leaves the day for a later pass, because the length of the day wheel follows the month
 * through OnSelectItem. EndYearAt has to come before SetDate, which clamps the year into the count
 * the wheel has at that moment.
 */
#include "framework/ui/pickers/MassiveDatePicker.h"

#include <algorithm>

#include "framework/core/dispatch/HProcManager.h"
#include "framework/ui/pickers/DatePickerMath.h"
#include "framework/ui/pickers/DatePickerWheels.h"
#include "platform/engine/Registry.h"

namespace vesko {

using date_picker::OpenAt;
using date_picker::StandingIndex;
using engine::PickerScrollRect;

namespace {

// Unlike StandingIndex this does not fall back to the opening entry, so OnSelectItem can tell a
// wheel that has not selected yet.
int SelectedIndex(const PickerScrollRect* a_wheel) { return a_wheel ? a_wheel->lastSelectedIndex() : -1; }

// An empty wheel gives the range 0 to 0; std::clamp with an upper bound of -1 would be undefined.
int ClampInto(const PickerScrollRect& a_wheel, int a_nIndex) {
    return std::clamp(a_nIndex, 0, std::max(a_wheel.itemCount() - 1, 0));
}

}  // namespace

void MassiveDatePicker::SetDate(const DateTime& a_date) {
    PickerScrollRect* year = m_YearPickerScrollRect.Get();
    PickerScrollRect* month = m_MonthPickerScrollRect.Get();
    PickerScrollRect* day = m_DayPickerScrollRect.Get();
    const int monthIndex = a_date.Month() - 1;
    const int dayIndex = a_date.Day() - 1;
    // The minimum date-time and other years off the wheel show its first or last year.
    if (year) OpenAt(year, ClampInto(*year, a_date.Year() - date_picker::kFirstYear));
    OpenAt(month, monthIndex);
    if (!day) return;
    // Only the first layout is prepared here. A wheel still 28 entries long has no entry 30 for
    // the 31st, so the scroll itself waits.
    day->SetInitialIndex(dayIndex);
    // A pass later, when the month wheel has given the day wheel its length.
    engine::Ref<PickerScrollRect> dayRef(day);
    HProcManager::RunNextFrameOnMainThread(
        [dayRef, dayIndex] {
            if (PickerScrollRect* wheel = dayRef.Get()) wheel->ScrollToIndexImmediately(dayIndex);
        },
        1, "none");
}

void MassiveDatePicker::EndYearAt(int a_nYear) {
    // Both ends count: from 1901 to 2030 there are 130 entries. A year before the first still
    // leaves one entry.
    if (PickerScrollRect* year = m_YearPickerScrollRect.Get())
        year->SetItemCount(std::max(a_nYear - date_picker::kFirstYear + 1, 1));
}

DateTime MassiveDatePicker::GetDate() const {
    const int year = date_picker::kFirstYear + StandingIndex(m_YearPickerScrollRect.Get());
    // Clamped before DaysInMonth is asked, so that it gets a real month.
    const int month = std::clamp(StandingIndex(m_MonthPickerScrollRect.Get()) + 1, 1, 12);
    // The day wheel may still stand beyond a month just selected; the answer stays a date.
    const int day =
        std::clamp(StandingIndex(m_DayPickerScrollRect.Get()) + 1, 1, date_picker::DaysInMonth(year, month));
    return DateTime(year, month, day);
}

std::string MassiveDatePicker::GetText(int a_nColumnIndex, int a_nIndex) {
    switch (a_nColumnIndex) {
        case kColumnYear:
            return std::to_string(date_picker::kFirstYear + a_nIndex);
        case kColumnMonth:
        case kColumnDay:
            return std::to_string(a_nIndex + 1);
        default:
            return "";
    }
}

void MassiveDatePicker::OnSelectItem(int) {
    nYearIndex = SelectedIndex(m_YearPickerScrollRect.Get());
    nMonthIndex = SelectedIndex(m_MonthPickerScrollRect.Get());
    nDayIndex = SelectedIndex(m_DayPickerScrollRect.Get());
    // A missing wheel also reads -1, so the day wheel is known to exist below.
    if (nYearIndex < 0 || nMonthIndex < 0 || nDayIndex < 0) return;
    PickerScrollRect* day = m_DayPickerScrollRect.Get();
    const int days = date_picker::DaysInMonth(date_picker::kFirstYear + nYearIndex, nMonthIndex + 1);
    if (day->itemCount() == days) return;
    day->SetItemCount(days);
    // From January 31 (entry 30) to a February of 28 days the wheel goes to entry 27; entry 14
    // stays where it is.
    day->ScrollToIndexImmediately(nDayIndex < days ? nDayIndex : days - 1);
}

VESKO_COMPONENT(MassiveDatePicker,
                .Base<engine::StringPicker>()
                    .Field("m_YearPickerScrollRect", &MassiveDatePicker::m_YearPickerScrollRect)
                    .Field("m_MonthPickerScrollRect", &MassiveDatePicker::m_MonthPickerScrollRect)
                    .Field("m_DayPickerScrollRect", &MassiveDatePicker::m_DayPickerScrollRect));

}  // namespace vesko
