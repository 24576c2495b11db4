/*
 * Lays out a date picker's buttons and wheels from its bag, and keeps the flexible frame rate off
 * while a picker holds it. SetUpButtonsAndWheels indexes the script's widgets first, because the
 * lookups by name depend on it. A part the template lacks is logged and skipped, so either pointer
 * in the returned WheelSets may be null.
 */
#include "framework/ui/pickers/DatePickerSetUp.h"

#include <string>

#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/pickers/MassiveDatePicker.h"
#include "framework/ui/pickers/MassiveTimePicker.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/HDicObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

namespace vesko::date_picker {

namespace {

// A named child the template must carry; a missing one is logged (a fault of the template) and skipped.
template <class T>
T* Required(const HDicObject& a_script, T* a_found, const char* a_szName) {
    if (!a_found)
        engine::Log::Warning("date picker template \"" + a_script.object().name() + "\" has no \"" +
                             a_szName + "\"");
    return a_found;
}

template <class Picker>
Picker* PickerOf(HDicObject& a_script, const char* a_szMarker) {
    // A missing marker and a marker without a picker below it are both logged under the marker's
    // name.
    HDicMark* mark = Required(a_script, a_script.DicMarks[a_szMarker], a_szMarker);
    if (!mark) return nullptr;
    Picker* picker = mark->object().GetComponentInChildren<Picker>(true);
    return Required(a_script, picker, a_szMarker);
}

void SetText(engine::Text* a_text, const std::string& a_strText) {
    if (a_text) a_text->SetText(a_strText);
}

void Show(engine::Component* a_component, bool a_bShown) {
    if (a_component) a_component->object().SetActive(a_bShown);
}

}  // namespace

void FrameRateHold::Take() {
    // A second Take does nothing, so one Disable is matched by one Enable. Without a navigation
    // nothing is held, and a later Take can still succeed.
    if (m_bHeld) return;
    Navigation* nav = Navigation::current();
    if (!nav) return;
    m_nav.Reset(nav);
    m_bHeld = true;
    nav->DisableFlexibleFrameRate();
}

void FrameRateHold::Release() {
    if (!m_bHeld) return;
    m_bHeld = false;
    // The navigation remembered by Take is switched back, even if another has become current; a
    // destroyed one is skipped.
    if (Navigation* nav = m_nav.Get(); nav && !nav->IsDestroyed()) nav->EnableFlexibleFrameRate();
    m_nav.Reset();
}

WheelSets SetUpButtonsAndWheels(HDicObject& a_script, const HParams& a_bag, int a_nType,
                                const DateTime& a_start) {
    a_script.InitDicMarks();
    a_script.InitTexts();
    a_script.InitButtons();

    const std::string pos = a_bag.GetString("PosBtnText").value_or("");
    const std::string neg = a_bag.GetString("NegBtnText").value_or("");
    // The button is looked up only when it has to be hidden, so its absence is not logged while
    // there is a cancel label.
    if (neg.empty()) Show(Required(a_script, a_script.Buttons["BtnCancel"], "BtnCancel"), false);
    SetText(Required(a_script, a_script.Texts["TextOK"], "TextOK"), pos);
    SetText(Required(a_script, a_script.Texts["TextCancel"], "TextCancel"), neg);

    WheelSets wheels;
    wheels.date = PickerOf<MassiveDatePicker>(a_script, "PickerDate");
    wheels.time = PickerOf<MassiveTimePicker>(a_script, "PickerTime");
    if (wheels.date) {
        // The last year is applied before SetDate, so the start date meets the final range of
        // years. A value of 0 or less leaves the range alone.
        if (const int lastYear = a_bag.GetInt("LastYear"); lastYear > 0) wheels.date->EndYearAt(lastYear);
        wheels.date->SetDate(a_start);
    }
    // Both sets get the start value, even one hidden below, because ValuesOnWheels reads both: a
    // time-only picker still returns the start date.
    if (wheels.time) wheels.time->SetTime(a_start);

    if (a_nType == kTypeDate || a_nType == kTypeTime || a_nType == kTypeDateTime) {
        // Type 0 shows the date wheels, 1 the time wheels and 2 both. Required has already logged
        // a missing marker, and Show ignores it.
        Show(a_script.DicMarks["PickerDate"], a_nType != kTypeTime);
        Show(a_script.DicMarks["PickerTime"], a_nType != kTypeDate);
    }
    return wheels;
}

}  // namespace vesko::date_picker
