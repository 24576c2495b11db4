#pragma once

#include "framework/core/data/DateTime.h"
#include "framework/ui/pickers/DatePickerBase.h"

namespace vesko {

// The wheel popup of the date service, beside its popup container, opened at the start value of its bag. It
// answers with the date-time on the wheels (the parts it does not edit, and always the second, come from
// the start value).
class PopupDatePicker : public DatePickerBase<PopupDatePicker, DateTime> {
public:
    PopupDatePicker() = default;
    PopupDatePicker(const PopupDatePicker& a_other) : DatePickerBase(a_other) {}

    void OnInit();
    void UpdateSelDate();

private:
    friend DatePickerBase;
    // The start value is in the bag, so an answer before the first frame has it too.
    void ReadStart();
};

}  // namespace vesko
