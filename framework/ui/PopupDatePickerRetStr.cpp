/*
 * Runs the date wheels with an extra "not known" switch for year, month and day, and answers with
 * a string. OnInit reads the start text, decides which switches to offer, sets them up and then
 * the wheels. A switch that is on hides its wheel column and makes UpdateSelDate pass 0 for that
 * part. Answer sends the text once, to the callback, then releases the frame rate hold and closes
 * the container.
 */
#include "framework/ui/PopupDatePickerRetStr.h"

#include "framework/ui/ClosePopup.h"
#include "framework/ui/DatePickerMath.h"
#include "framework/ui/HDicMark.h"
#include "framework/ui/HPopup.h"
#include "framework/ui/MassiveDatePicker.h"
#include "framework/ui/MassiveTimePicker.h"
#include "framework/ui/PopupScript.h"
#include "framework/ui/ToggleButton.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"

namespace vesko {

namespace {

// Ties one date part to its bag keys and to the marks of the template.
struct Part {
    // Bag key of the flag that offers the switch.
    const char* offerKey;
    const char* labelKey;
    // Used when the bag has no label or an empty one.
    const char* defaultLabel;
    const char* switchName;
    // Mark of the wheel column that is hidden while the switch is on.
    const char* columnName;
};

// The order year, month, day is relied on elsewhere: the unknown flags in OnInit, m_switches and
// the indexes 0, 1 and 2 in UpdateSelDate all follow it.
constexpr Part kPartKeys[] = {
    {"NotKnowYear", "NotKnowBtnTextYear", PopupDatePickerRetStr::kDefaultNotKnowYear, "BtnNotKnowYear",
     "YearColumn"},
    {"NotKnowMonth", "NotKnowBtnTextMonth", PopupDatePickerRetStr::kDefaultNotKnowMonth, "BtnNotKnowMonth",
     "MonthColumn"},
    {"NotKnowDay", "NotKnowBtnTextDay", PopupDatePickerRetStr::kDefaultNotKnowDay, "BtnNotKnowDay",
     "DayColumn"},
};

// Logs a missing mark and returns null, so callers skip that widget and the rest of the popup
// still works.
HDicMark* RequiredMark(HDicObject& a_script, const char* a_szName) {
    HDicMark* mark = a_script.DicMarks[a_szName];
    if (!mark)
        engine::Log::Warning("date picker template \"" + a_script.object().name() + "\" has no \"" +
                             a_szName + "\"");
    return mark;
}

}  // namespace

void PopupDatePickerRetStr::Awake() {
    HDicObject::Awake();
    popup_script::InstallBackKey(*this);
}

void PopupDatePickerRetStr::Start() { OnInit(); }

void PopupDatePickerRetStr::OnDestroy() {
    m_frameRate.Release();
    HDicObject::OnDestroy();
}

void PopupDatePickerRetStr::ReadBag() {
    if (m_bBagRead) return;
    m_bBagRead = true;
    if (HPopup* popup = ViewComponent.Get()) Params = popup->Params;
    if (const CallbackResult* cb = Params.TryGet<CallbackResult>("Callback")) m_cb = *cb;
    m_pickerType = static_cast<PickerType>(date_picker::ReadType<PickerType>(Params));
}

void PopupDatePickerRetStr::OnInit() {
    // Keeps a popup that was answered before its first frame from taking the hold again.
    if (m_bAnswered) return;
    m_frameRate.Take();
    m_bBagRead = false;
    ReadBag();
    InitDicMarks();
    InitTexts();
    InitButtons();

    const date_picker::StartText start =
        date_picker::ReadStartText(Params.GetString("SelDateTime").value_or(""));
    m_selDateTime = start.start;
    const std::array<bool, kParts> unknown = {start.bYearUnknown, start.bMonthUnknown, start.bDayUnknown};
    std::array<bool, kParts> offered{};
    // A part the start text leaves unknown gets its switch even if the bag doesn't offer it, as
    // the switch has to be there to be turned on. With no offer keys and just the day unknown, the
    // result is {false, false, true}.
    for (int i = 0; i < kParts; ++i) offered[i] = Params.GetBool(kPartKeys[i].offerKey) || unknown[i];
    SetUpSwitches(offered, unknown);

    const date_picker::WheelSets wheels = date_picker::SetUpButtonsAndWheels(
        *this, Params, static_cast<int>(m_pickerType), m_selDateTime);
    m_pickerDate.Reset(wheels.date);
    m_pickerTime.Reset(wheels.time);
    popup_script::Wire(*this, "BtnCancel", &PopupDatePickerRetStr::OnBtnCancel);
    popup_script::Wire(*this, "BtnOK", &PopupDatePickerRetStr::OnBtnOK);
}

void PopupDatePickerRetStr::SetUpSwitches(const std::array<bool, kParts>& a_offered,
                                          const std::array<bool, kParts>& a_unknown) {
    bool anyOffered = false;
    for (int i = 0; i < kParts; ++i) {
        const Part& part = kPartKeys[i];
        anyOffered = anyOffered || a_offered[i];
        HDicMark* mark = RequiredMark(*this, part.switchName);
        ToggleButton* toggle = mark ? mark->object().GetComponentInChildren<ToggleButton>(true) : nullptr;
        // Stored even when null, which IsSwitchedOn treats as off.
        m_switches[i].Reset(toggle);
        if (mark) mark->object().SetActive(a_offered[i]);
        if (!toggle) continue;
        const std::string label = Params.GetString(part.labelKey).value_or("");
        toggle->SetText(label.empty() ? part.defaultLabel : label);
    }

    HDicMark* row = RequiredMark(*this, "LayoutNotKnow");
    if (row) row->object().SetActive(anyOffered);
    // With nothing offered the row stays hidden, and neither listeners nor the delayed switching
    // are needed.
    if (!anyOffered) return;

    for (int i = 0; i < kParts; ++i) {
        ToggleButton* toggle = m_switches[i].Get();
        HDicMark* column = RequiredMark(*this, kPartKeys[i].columnName);
        if (!toggle || !column) continue;
        // The listener holds a Ref, so a toggle that fires after the column is gone does nothing.
        engine::Ref<HDicMark> columnRef(column);
        toggle->OnToggleChanged.AddListener([columnRef](bool a_bOn, ToggleButton*) {
            if (HDicMark* c = columnRef.Get()) c->object().SetActive(!a_bOn);
        });
    }
    // A pass later, so that the wheels have laid out before their columns go.
    std::array<engine::Ref<ToggleButton>, kParts> switches = m_switches;
    // Captures copies of the Refs and flags rather than this, so the call can still run harmlessly
    // if the popup is gone by then. The listeners are added before it is queued, so they are in
    // place to hide the columns.
    RunNextFrameOnMainThread(
        [switches, a_unknown] {
            for (int i = 0; i < kParts; ++i)
                if (ToggleButton* toggle = switches[i].Get(); toggle && a_unknown[i]) toggle->SetButtonOn(true);
        },
        1, "none");
}

bool PopupDatePickerRetStr::IsSwitchedOn(int a_nPart) const {
    const ToggleButton* toggle = m_switches[a_nPart].Get();
    return toggle && toggle->On();
}

void PopupDatePickerRetStr::UpdateSelDate() {
    const MassiveDatePicker* date = m_pickerDate.Get();
    const MassiveTimePicker* time = m_pickerTime.Get();
    const DateTime onDate = date ? date->GetDate() : m_selDateTime;
    const DateTime onTime = time ? time->GetTime() : m_selDateTime;
    // 0 marks a part as not known. With the wheels on 15 March and the year switched on, DateText
    // gets 0, 3 and 15.
    const std::string dateText = date_picker::DateText(IsSwitchedOn(0) ? 0 : onDate.Year(),
                                                       IsSwitchedOn(1) ? 0 : onDate.Month(),
                                                       IsSwitchedOn(2) ? 0 : onDate.Day());
    // Only the date half reflects the switches: DATE_TIME joins both halves with a space, and TIME
    // leaves dateText out.
    switch (m_pickerType) {
        case PickerType::DATE:
            SelDate = dateText;
            break;
        case PickerType::DATE_TIME:
            SelDate = dateText + " " + date_picker::TimeText(onTime);
            break;
        case PickerType::TIME:
            SelDate = date_picker::TimeText(onTime);
            break;
    }
}

bool PopupDatePickerRetStr::OnBtnEscape() {
    OnBtnCancel();
    return false;
}

void PopupDatePickerRetStr::Answer(ResultCode a_code) {
    if (m_bAnswered || IsDestroyed()) return;
    // Set ahead of the callback, so an answer triggered from inside it returns at the check above.
    m_bAnswered = true;
    ReadBag();
    // Reads the wheels and switches while they still exist, before the callback can close the
    // popup. Cancel sends the current text too.
    UpdateSelDate();
    // Taken before the callback, so that ClosePopup gets the container this popup had when it was
    // answered.
    engine::Ref<HPopup> popup = ViewComponent;
    if (CallbackResult cb = m_cb) cb(a_code, SelDate);
    m_frameRate.Release();
    ClosePopup(popup.Get());
}

VESKO_COMPONENT(PopupDatePickerRetStr, .Base<HDicObject>()
                                           .Field("ViewComponent", &PopupDatePickerRetStr::ViewComponent)
                                           .Method("OnInit", &PopupDatePickerRetStr::OnInit)
                                           .Method("UpdateSelDate", &PopupDatePickerRetStr::UpdateSelDate)
                                           .Method("OnBtnOK", &PopupDatePickerRetStr::OnBtnOK)
                                           .Method("OnBtnCancel", &PopupDatePickerRetStr::OnBtnCancel)
                                           .Method("OnBtnEscape", &PopupDatePickerRetStr::OnBtnEscape));

}  // namespace vesko
