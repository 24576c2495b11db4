/*
 * Takes a date picker from set-up to its single answer, calling the concrete picker through
 * static_cast to Self. BeginInit holds the frame rate and takes the bag; SetUpWheels then uses
 * Params, m_pickerType and m_selDateTime, so these must be filled before it. Answer computes
 * SelDate and hands it to the callback.
 */
#include "framework/ui/pickers/DatePickerBase.h"

#include <string>

#include "framework/ui/pickers/MassiveDatePicker.h"
#include "framework/ui/pickers/MassiveTimePicker.h"
#include "framework/ui/pickers/PopupDatePicker.h"
#include "framework/ui/pickers/PopupDatePickerRetStr.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/screens/HPopup.h"

namespace vesko {

template <class Self, class Value>
void DatePickerBase<Self, Value>::Awake() {
    HDicObject::Awake();
    popup_script::InstallBackKey(*this);
}

template <class Self, class Value>
void DatePickerBase<Self, Value>::Start() {
    static_cast<Self*>(this)->OnInit();
}

template <class Self, class Value>
void DatePickerBase<Self, Value>::OnDestroy() {
    // Closed without an answer (every popup popped, the scene gone): the governor must not stay off.
    m_frameRate.Release();
    HDicObject::OnDestroy();
}

// Self's ReadStart comes last, when Params and the picker type are already in place.
template <class Self, class Value>
void DatePickerBase<Self, Value>::ReadBag() {
    if (!popup_script::TakeBag(*this, m_cb, m_bBagRead)) return;
    m_pickerType = static_cast<PickerType>(date_picker::ReadType<PickerType>(Params));
    static_cast<Self*>(this)->ReadStart();
}

template <class Self, class Value>
bool DatePickerBase<Self, Value>::BeginInit() {
    // Refused before Take: Answer has already released the frame rate, and a new hold would last
    // until OnDestroy.
    if (m_bAnswered) return false;
    m_frameRate.Take();
    m_bBagRead = false;
    ReadBag();
    return true;
}

template <class Self, class Value>
void DatePickerBase<Self, Value>::SetUpWheels() {
    const date_picker::WheelSets wheels =
        date_picker::SetUpButtonsAndWheels(*this, Params, static_cast<int>(m_pickerType), m_selDateTime);
    m_pickerDate.Reset(wheels.date);
    m_pickerTime.Reset(wheels.time);
    popup_script::Wire(*this, "BtnCancel", &DatePickerBase::OnBtnCancel);
    popup_script::Wire(*this, "BtnOK", &DatePickerBase::OnBtnOK);
}

template <class Self, class Value>
typename DatePickerBase<Self, Value>::OnWheels DatePickerBase<Self, Value>::ValuesOnWheels() const {
    const MassiveDatePicker* date = m_pickerDate.Get();
    const MassiveTimePicker* time = m_pickerTime.Get();
    return {date ? date->GetDate() : m_selDateTime, time ? time->GetTime() : m_selDateTime};
}

template <class Self, class Value>
void DatePickerBase<Self, Value>::Answer(ResultCode a_code) {
    popup_script::AnswerOnce(*this, m_bAnswered, [this, a_code] {
        // An answer can come before Start has read the bag; without this read m_cb would still be
        // unset and the caller would hear nothing.
        ReadBag();
        static_cast<Self*>(this)->UpdateSelDate();
        // A copy: the callback may close this popup (and so this script) itself.
        if (CallbackResult cb = m_cb) cb(a_code, SelDate);
        m_frameRate.Release();
    });
}

// The member definitions live in this source file, so each picker needs its instantiation here; a
// further one without its own line would fail to link.
template class DatePickerBase<PopupDatePicker, DateTime>;
template class DatePickerBase<PopupDatePickerRetStr, std::string>;

}  // namespace vesko
