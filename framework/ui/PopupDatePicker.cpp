/*
 * Runs the wheel popup that answers with a DateTime. OnInit takes the frame rate hold, reads the
 * bag and sets up the wheels; OK, Cancel and the back key go through Answer, which computes
 * SelDate, calls back, releases the hold and closes the container. The bag is read by whichever
 * comes first, OnInit or an answer.
 */
#include "framework/ui/PopupDatePicker.h"

#include "framework/core/HString.h"
#include "framework/ui/ClosePopup.h"
#include "framework/ui/DatePickerMath.h"
#include "framework/ui/HPopup.h"
#include "framework/ui/MassiveDatePicker.h"
#include "framework/ui/MassiveTimePicker.h"
#include "framework/ui/PopupScript.h"
#include "platform/engine/Registry.h"

namespace vesko {

void PopupDatePicker::Awake() {
    HDicObject::Awake();
    popup_script::InstallBackKey(*this);
}

void PopupDatePicker::Start() { OnInit(); }

void PopupDatePicker::OnDestroy() {
    // Closed without an answer (every popup popped, the scene gone): the governor must not stay off.
    m_frameRate.Release();
    HDicObject::OnDestroy();
}

void PopupDatePicker::ReadBag() {
    // Later calls keep the values already taken; OnInit clears the flag to force a new read.
    if (m_bBagRead) return;
    m_bBagRead = true;
    if (HPopup* popup = ViewComponent.Get()) Params = popup->Params;
    if (const CallbackResult* cb = Params.TryGet<CallbackResult>("Callback")) m_cb = *cb;
    m_pickerType = static_cast<PickerType>(date_picker::ReadType<PickerType>(Params));
    m_selDateTime = HString::ToAtoDateTime(Params.GetString("SelDateTime").value_or(""));
}

void PopupDatePicker::OnInit() {
    // An answer can come before the first frame. Going on would take the frame rate hold again
    // after Answer has released it.
    if (m_bAnswered) return;
    m_frameRate.Take();
    m_bBagRead = false;
    ReadBag();
    const date_picker::WheelSets wheels = date_picker::SetUpButtonsAndWheels(
        *this, Params, static_cast<int>(m_pickerType), m_selDateTime);
    m_pickerDate.Reset(wheels.date);
    m_pickerTime.Reset(wheels.time);
    popup_script::Wire(*this, "BtnCancel", &PopupDatePicker::OnBtnCancel);
    popup_script::Wire(*this, "BtnOK", &PopupDatePicker::OnBtnOK);
}

void PopupDatePicker::UpdateSelDate() {
    // Without its wheels (a faulty template, an answer before the first frame) a part keeps the start value.
    const MassiveDatePicker* date = m_pickerDate.Get();
    const MassiveTimePicker* time = m_pickerTime.Get();
    const DateTime onDate = date ? date->GetDate() : m_selDateTime;
    const DateTime onTime = time ? time->GetTime() : m_selDateTime;
    // Combine takes the date from its first argument and the time from its second. Opened at 10
    // March 09:30 with the date wheels moved to 2 May, DATE gives 2 May 09:30.
    switch (m_pickerType) {
        case PickerType::DATE_TIME:
            SelDate = date_picker::Combine(onDate, onTime);
            break;
        case PickerType::TIME:
            SelDate = date_picker::Combine(m_selDateTime, onTime);
            break;
        case PickerType::DATE:
            SelDate = date_picker::Combine(onDate, m_selDateTime);
            break;
    }
}

bool PopupDatePicker::OnBtnEscape() {
    OnBtnCancel();
    return false;
}

void PopupDatePicker::Answer(ResultCode a_code) {
    if (m_bAnswered || IsDestroyed()) return;
    // Set before the callback runs, so a callback that triggers another answer gets no second
    // call.
    m_bAnswered = true;
    ReadBag();
    UpdateSelDate();
    engine::Ref<HPopup> popup = ViewComponent;
    // A copy: the callback may close this popup (and so this script) itself.
    if (CallbackResult cb = m_cb) cb(a_code, SelDate);
    // OnDestroy calls Release again after a normal answer, so Release must tolerate being
    // repeated.
    m_frameRate.Release();
    ClosePopup(popup.Get());
}

VESKO_COMPONENT(PopupDatePicker, .Base<HDicObject>()
                                     .Field("ViewComponent", &PopupDatePicker::ViewComponent)
                                     .Method("OnInit", &PopupDatePicker::OnInit)
                                     .Method("UpdateSelDate", &PopupDatePicker::UpdateSelDate)
                                     .Method("OnBtnOK", &PopupDatePicker::OnBtnOK)
                                     .Method("OnBtnCancel", &PopupDatePicker::OnBtnCancel)
                                     .Method("OnBtnEscape", &PopupDatePicker::OnBtnEscape));

}  // namespace vesko
