/*
 * Answers the date popup as text, writing 0 for each part the user has switched to not known.
 * OnInit reads the start text before it touches the switches, because the parts unknown there
 * decide which switches are offered and which are turned on. The switches are then tied to their
 * columns and the wheels set up, and a later pass turns on the switches of the unknown parts.
 * UpdateSelDate asks the switches first and uses a wheel's value only where its switch is off.
 */
#include "framework/ui/pickers/PopupDatePickerRetStr.h"

#include "framework/ui/pickers/DatePickerMath.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"

namespace vesko {

namespace {

// What one part needs: its bag keys for the offer and the label, the label used without one, and
// the names of its switch and its column in the template.
struct Part {
    const char* offerKey;
    const char* labelKey;
    const char* defaultLabel;
    const char* switchName;
    const char* columnName;
};

// The order year, month, day is fixed: the same index picks the entry here, the switch in
// m_switches and the flags in the offered and unknown arrays.
constexpr Part kPartKeys[] = {
    {"NotKnowYear", "NotKnowBtnTextYear", PopupDatePickerRetStr::kDefaultNotKnowYear, "BtnNotKnowYear",
     "YearColumn"},
    {"NotKnowMonth", "NotKnowBtnTextMonth", PopupDatePickerRetStr::kDefaultNotKnowMonth, "BtnNotKnowMonth",
     "MonthColumn"},
    {"NotKnowDay", "NotKnowBtnTextDay", PopupDatePickerRetStr::kDefaultNotKnowDay, "BtnNotKnowDay",
     "DayColumn"},
};

// The callers go on without a mark, so a template that lacks one loses that switch or column and
// not the whole popup. The warning names what is missing.
HDicMark* RequiredMark(HDicObject& a_script, const char* a_szName) {
    HDicMark* mark = a_script.DicMarks[a_szName];
    if (!mark)
        engine::Log::Warning("date picker template \"" + a_script.object().name() + "\" has no \"" +
                             a_szName + "\"");
    return mark;
}

}  // namespace

void PopupDatePickerRetStr::OnInit() {
    if (!BeginInit()) return;
    InitDicMarks();
    InitTexts();
    InitButtons();

    const date_picker::StartText start =
        date_picker::ReadStartText(Params.GetString("SelDateTime").value_or(""));
    m_selDateTime = start.start;
    const std::array<bool, kParts> unknown = {start.bYearUnknown, start.bMonthUnknown, start.bDayUnknown};
    std::array<bool, kParts> offered{};
    // A part unknown in the start text is offered even if the bag does not ask for it, as the user
    // could not bring its wheel back otherwise. "2019-00-00" thus offers the month and the day
    // with no key set.
    for (int i = 0; i < kParts; ++i) offered[i] = Params.GetBool(kPartKeys[i].offerKey) || unknown[i];
    SetUpSwitches(offered, unknown);

    SetUpWheels();
}

void PopupDatePickerRetStr::SetUpSwitches(const std::array<bool, kParts>& a_offered,
                                          const std::array<bool, kParts>& a_unknown) {
    bool anyOffered = false;
    for (int i = 0; i < kParts; ++i) {
        const Part& part = kPartKeys[i];
        anyOffered = anyOffered || a_offered[i];
        HDicMark* mark = RequiredMark(*this, part.switchName);
        ToggleButton* toggle = mark ? mark->object().GetComponentInChildren<ToggleButton>(true) : nullptr;
        m_switches[i].Reset(toggle);
        if (mark) mark->object().SetActive(a_offered[i]);
        if (!toggle) continue;
        const std::string label = Params.GetString(part.labelKey).value_or("");
        // An empty label in the bag counts as no label.
        toggle->SetText(label.empty() ? part.defaultLabel : label);
    }

    HDicMark* row = RequiredMark(*this, "LayoutNotKnow");
    if (row) row->object().SetActive(anyOffered);
    // Unknown parts are always offered, so leaving here skips no switch that would have to be
    // turned on.
    if (!anyOffered) return;

    for (int i = 0; i < kParts; ++i) {
        ToggleButton* toggle = m_switches[i].Get();
        HDicMark* column = RequiredMark(*this, kPartKeys[i].columnName);
        if (!toggle || !column) continue;
        engine::Ref<HDicMark> columnRef(column);
        // Column and switch are opposites: the wheel shows while the switch is off.
        toggle->OnToggleChanged.AddListener([columnRef](bool a_bOn, ToggleButton*) {
            if (HDicMark* c = columnRef.Get()) c->object().SetActive(!a_bOn);
        });
    }
    // A pass later, so that the wheels have laid out before their columns go.
    std::array<engine::Ref<ToggleButton>, kParts> switches = m_switches;
    // The pass works on its own copy of the Refs, so it does not need this script to be alive.
    RunNextFrameOnMainThread(
        [switches, a_unknown] {
            for (int i = 0; i < kParts; ++i)
                if (ToggleButton* toggle = switches[i].Get(); toggle && a_unknown[i])
                    toggle->SetButtonOn(true);
        },
        1, "none");
}

// A missing switch counts as off, so that part is answered from its wheel.
bool PopupDatePickerRetStr::IsSwitchedOn(int a_nPart) const {
    const ToggleButton* toggle = m_switches[a_nPart].Get();
    return toggle && toggle->On();
}

void PopupDatePickerRetStr::UpdateSelDate() {
    const auto [onDate, onTime] = ValuesOnWheels();
    // With the wheels at 2019-05-17 and the month and day switches on, this gives "2019-00-00".
    const std::string dateText =
        date_picker::DateText(IsSwitchedOn(0) ? 0 : onDate.Year(), IsSwitchedOn(1) ? 0 : onDate.Month(),
                              IsSwitchedOn(2) ? 0 : onDate.Day());
    switch (m_pickerType) {
        case PickerType::DATE:
            SelDate = dateText;
            break;
        case PickerType::DATE_TIME:
            SelDate = dateText + " " + date_picker::TimeText(onTime);
            break;
        case PickerType::TIME:
            // The switches concern the date alone, so they have no effect on this type.
            SelDate = date_picker::TimeText(onTime);
            break;
    }
}

VESKO_COMPONENT(PopupDatePickerRetStr, .Base<HDicObject>()
                                           .Field("ViewComponent", &PopupDatePickerRetStr::ViewComponent)
                                           .Method("OnInit", &PopupDatePickerRetStr::OnInit)
                                           .Method("UpdateSelDate", &PopupDatePickerRetStr::UpdateSelDate)
                                           .Method("OnBtnOK", &PopupDatePickerRetStr::OnBtnOK)
                                           .Method("OnBtnCancel", &PopupDatePickerRetStr::OnBtnCancel)
                                           .Method("OnBtnEscape", &PopupDatePickerRetStr::OnBtnEscape));

}  // namespace vesko
