#pragma once

#include <string>

#include "framework/core/data/DateTime.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/PickerScrollRect.h"
#include "platform/engine/ui/StringPicker.h"

namespace vesko {

// The hour (00 to 11), minute and AM/PM wheels of the date pickers, set in the template. The value on the
// wheels keeps the day and the second of the value it was set to.
class MassiveTimePicker : public engine::StringPicker {
public:
    enum Column : int { kColumnHour = 0, kColumnMinute = 1, kColumnAmPm = 2 };

    engine::Ref<engine::PickerScrollRect> m_HourPickerScrollRect;
    engine::Ref<engine::PickerScrollRect> m_MinutePickerScrollRect;
    engine::Ref<engine::PickerScrollRect> m_AmPmPickerScrollRect;
    DateTime m_BaseDay;

    MassiveTimePicker();
    MassiveTimePicker(const MassiveTimePicker&) = default;

    // Opens the wheels at the time: 12:30 at hour entry 0, minute 30, PM.
    void SetTime(const DateTime& a_time);
    DateTime GetTime() const;

    std::string GetText(int a_nColumnIndex, int a_nIndex) override;
};

}  // namespace vesko
