/*
 * Splits a time into hour, minute and half-day entries and joins them again. SetTime keeps the
 * whole value in m_BaseDay, and GetTime takes the day and the second from there because no wheel
 * holds them. Until SetTime is called, that base is the moment of construction.
 */
#include "framework/ui/pickers/MassiveTimePicker.h"

#include <algorithm>

#include "framework/core/data/HTime.h"
#include "framework/core/text/ClockText.h"
#include "framework/ui/pickers/DatePickerMath.h"
#include "framework/ui/pickers/DatePickerWheels.h"
#include "platform/engine/Registry.h"

namespace vesko {

using date_picker::OpenAt;
using date_picker::StandingIndex;

MassiveTimePicker::MassiveTimePicker() : m_BaseDay(HTime::Now()) {}

void MassiveTimePicker::SetTime(const DateTime& a_time) {
    m_BaseDay = a_time;
    // Hours 12 to 23 count as afternoon: 15:20 stands at hour entry 3, minute 20 and half entry 1,
    // while 0:05 stands at hour entry 0 and half entry 0.
    const bool afternoon = a_time.Hour() > 11;
    OpenAt(m_HourPickerScrollRect.Get(), afternoon ? a_time.Hour() - 12 : a_time.Hour());
    OpenAt(m_MinutePickerScrollRect.Get(), a_time.Minute());
    OpenAt(m_AmPmPickerScrollRect.Get(), afternoon ? 1 : 0);
}

DateTime MassiveTimePicker::GetTime() const {
    // Within the wheels' texts, whatever counts the template gives them, so the answer stays a time.
    const int hour = std::clamp(StandingIndex(m_HourPickerScrollRect.Get()), 0, 11);
    const int minute = std::clamp(StandingIndex(m_MinutePickerScrollRect.Get()), 0, 59);
    // Every entry but 1 reads as morning, as does a missing wheel, for which StandingIndex answers
    // 0. Entry 1 with hour entry 3 gives 15.
    const int half = StandingIndex(m_AmPmPickerScrollRect.Get()) == 1 ? 12 : 0;
    return DateTime(m_BaseDay.Year(), m_BaseDay.Month(), m_BaseDay.Day(), half + hour, minute,
                    m_BaseDay.Second());
}

std::string MassiveTimePicker::GetText(int a_nColumnIndex, int a_nIndex) {
    switch (a_nColumnIndex) {
        case kColumnHour:
        case kColumnMinute:
            return date_picker::TwoDigits(a_nIndex);
        case kColumnAmPm:
            // Half is handed an hour of the day rather than an entry, hence 12 for the second
            // half.
            return ClockText::Half(a_nIndex == 0 ? 0 : 12);
        default:
            return "";
    }
}

VESKO_COMPONENT(MassiveTimePicker,
                .Base<engine::StringPicker>()
                    .Field("m_HourPickerScrollRect", &MassiveTimePicker::m_HourPickerScrollRect)
                    .Field("m_MinutePickerScrollRect", &MassiveTimePicker::m_MinutePickerScrollRect)
                    .Field("m_AmPmPickerScrollRect", &MassiveTimePicker::m_AmPmPickerScrollRect));

}  // namespace vesko
