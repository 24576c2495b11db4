/*
 * Answers the wheel popup with a date-time put together from the wheels and the start value. The
 * wheels are set up only when BeginInit agrees, and UpdateSelDate then lets the picker type decide
 * which half of the answer comes from the wheels.
 */
#include "framework/ui/pickers/PopupDatePicker.h"

#include "framework/core/data/HString.h"
#include "framework/ui/pickers/DatePickerMath.h"
#include "framework/ui/screens/HPopup.h"
#include "platform/engine/Registry.h"

namespace vesko {

void PopupDatePicker::ReadStart() {
    // A bag without the key is treated like one with an empty text.
    m_selDateTime = HString::ToAtoDateTime(Params.GetString("SelDateTime").value_or(""));
}

void PopupDatePicker::OnInit() {
    if (BeginInit()) SetUpWheels();
}

void PopupDatePicker::UpdateSelDate() {
    const auto [onDate, onTime] = ValuesOnWheels();
    switch (m_pickerType) {
        case PickerType::DATE_TIME:
            SelDate = date_picker::Combine(onDate, onTime);
            break;
        case PickerType::TIME:
            // The day comes from the start value: a start of 2020-03-05 08:15 with the wheels at
            // 21:40 gives 2020-03-05 21:40.
            SelDate = date_picker::Combine(m_selDateTime, onTime);
            break;
        case PickerType::DATE:
            // The mirror case: the wheels give the day and the start value keeps its time.
            SelDate = date_picker::Combine(onDate, m_selDateTime);
            break;
    }
}

VESKO_COMPONENT(PopupDatePicker, .Base<HDicObject>()
                                     .Field("ViewComponent", &PopupDatePicker::ViewComponent)
                                     .Method("OnInit", &PopupDatePicker::OnInit)
                                     .Method("UpdateSelDate", &PopupDatePicker::UpdateSelDate)
                                     .Method("OnBtnOK", &PopupDatePicker::OnBtnOK)
                                     .Method("OnBtnCancel", &PopupDatePicker::OnBtnCancel)
                                     .Method("OnBtnEscape", &PopupDatePicker::OnBtnEscape));

}  // namespace vesko
