/*
 * Shows and edits one temperature note. OnInit wires the buttons, then InitView either leaves an
 * empty, editable form or fills it from m_dataCur and locks it. Until a save, the time stays in
 * m_dateInputDateTime and the temperature in m_temp, whether it came from the record or the
 * wheels; OnBtnSave checks both and SaveTask copies them into the record.
 */
#include "features/vaccine/PopupInputInoculationFever.h"

#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppDataFunc.h"
#include "app/device/nfc/NFCManager.h"
#include "features/fever/NoteText.h"
#include "framework/core/data/HString.h"
#include "framework/core/text/Language.h"
#include "platform/engine/Registry.h"

namespace vesko {

namespace {

// An option value other than 1 counts as Celsius, so the result is 0 or 1 and can be handed to the
// converter as it is.
int Unit() { return AppData::current().option.UnitTemp() == 1 ? 1 : 0; }
const char* UnitMark(int a_nUnit) { return a_nUnit == 1 ? "F" : "C"; }

}  // namespace

void PopupInputInoculationFever::OnInit() {
    SetUp("PopupInputInoculationFever");
    Bind("BtnDate", &PopupInputInoculationFever::OnBtnDate);
    Bind("BtnTime", &PopupInputInoculationFever::OnBtnTime);
    Bind("BtnInputTemp", &PopupInputInoculationFever::OnBtnInputTemp);
    Bind("BtnReadNFC", &PopupInputInoculationFever::OnBtnReadNFC);
    KeepLayoutSize();
    ScrollLayoutOptimize();
    SetActive("BtnReadNFC", false);
    // Has to come before UpdateView, because it may replace m_dateInputDateTime with the record's
    // date.
    InitView();
    UpdateView();
}

void PopupInputInoculationFever::InitView() {
    if (!m_dataCur) {
        // No value is offered that was not measured: the button asks for one.
        SetTempText("");
        // Called here because InputEnable switches the mode buttons only when there is a record.
        ShowModeButtons(true);
        InputEnable(true);
        return;
    }
    // A date that does not parse leaves the popup's present time in place.
    if (const auto date = HString::TryParseDateTime(DiagnosisQuery::Member(*m_dataCur, "date")))
        m_dateInputDateTime = *date;
    std::string temp = DiagnosisQuery::Member(*m_dataCur, "data_2");
    // A note written in the other unit is shown in the user's; a note without its unit as it stands.
    const std::string& unit = DiagnosisQuery::Member(*m_dataCur, "data_3");
    // With Fahrenheit as the user's unit, "37.5" stored with "C" goes in as unit 0 and comes out
    // as the text for 99.5. Text that is no number is kept unconverted.
    if ((unit == "C" || unit == "F") && unit != UnitMark(Unit())) {
        if (const auto value = HString::TryParseDouble(temp, false))
            temp = AppDataFunc::TempConvertor::Create()
                       .Set(static_cast<float>(*value), unit == "C" ? 0 : 1)
                       .GetTempStr(Unit(), false);
    }
    SetTempText(temp, unit == "C" || unit == "F");
    SetMemo(DiagnosisQuery::Member(*m_dataCur, "memo"));
    InputEnable(false);
}

void PopupInputInoculationFever::UpdateView() {
    SetText("TextDate", NoteText::DateText(m_dateInputDateTime));
    SetText("TextTime", NoteText::TimeText(m_dateInputDateTime));
}

void PopupInputInoculationFever::InputEnable(bool a_bEnabled) {
    m_bInputEnable = a_bEnabled;
    // BtnInputTemp is not in this list, so read mode leaves the wheels reachable; the temperature
    // text only changes colour.
    for (const char* name : {"BtnDate", "BtnTime", "InputFieldMemo"}) SetInteractable(name, a_bEnabled);
    for (const char* name : {"TextDate", "TextTime", "TextInputTemp", "InputFieldMemo"})
        Colour(name, a_bEnabled);
    if (m_dataCur) ShowModeButtons(a_bEnabled);
    SetLayoutHeight(a_bEnabled ? 0 : kReadModeLess);
}

void PopupInputInoculationFever::SetTempText(const std::string& a_strText, bool a_bUserUnit) {
    // m_temp gets the bare text and the unit mark goes only into the label, so TempText can feed
    // the record and the wheels directly. Empty text shows the hint, and text that is no number
    // gets no mark.
    m_temp.Set(a_strText);
    std::string shown = a_strText;
    if (shown.empty())
        shown = Language::GetString("input_temp_hint");
    else if (a_bUserUnit && HString::TryParseDouble(a_strText, false))
        shown += Unit() == 1 ? AppDataFunc::TempConvertor::UnitF : AppDataFunc::TempConvertor::UnitC;
    SetText("TextInputTemp", shown);
    if (engine::InputField* field = InputFields["InputFieldTemp"]) field->SetText(a_strText);
}

void PopupInputInoculationFever::OnBtnDate() {
    // The setter captures nothing and receives the popup as an argument, so it holds no pointer
    // that could outlive it.
    Pick(false, m_dateInputDateTime, true,
         [](PopupInputInoculationFever& a_s, DateTime a_dt) { a_s.m_dateInputDateTime = a_dt; });
}

void PopupInputInoculationFever::OnBtnTime() {
    Pick(true, m_dateInputDateTime, false,
         [](PopupInputInoculationFever& a_s, DateTime a_dt) { a_s.m_dateInputDateTime = a_dt; });
}

void PopupInputInoculationFever::OnBtnInputTemp() {
    // The wheels may answer after the popup is gone, so the callback holds a Ref and tests it
    // instead of capturing this.
    const engine::Ref<PopupInputInoculationFever> self(this);
    m_colTempItems.Open(TempText(), [self](const std::string& a_strText) {
        if (PopupInputInoculationFever* s = self.Get()) s->SetTempText(a_strText);
    });
}

void PopupInputInoculationFever::OnBtnReadNFC() {
    if (NFCManager* nfc = NFCManager::current()) nfc->StartNFCRead();
}

void PopupInputInoculationFever::OnBtnSave() {
    if (m_bBusy) return;
    // Judged in the same unit that SaveTask writes to "data_3".
    if (!m_temp.Recordable(Unit())) {
        Alert("null_fever");
        return;
    }
    // The present moment is refused too: at 10:00:00 a note for 10:00:00 fails and one for
    // 09:59:59 passes.
    if (m_dateInputDateTime >= HTime::Now()) {
        Alert("over_time");
        return;
    }
    engine::Spawn(SaveTask());
}

engine::Task<void> PopupInputInoculationFever::SaveTask() {
    HKeyValueDataNode::Ptr record = m_dataCur ? m_dataCur : AppData::current().dbFever->NewMDDataItem(4);
    record->SetChild("data_1", KIND);
    record->SetChild("data_2", TempText());
    record->SetChild("data_3", UnitMark(Unit()));
    record->SetChild("memo", Memo());
    record->SetChild("date", HString::ToDateTimeToA(m_dateInputDateTime));
    // Taken before the wait, since the popup can be destroyed while the write runs. Members are
    // read before that point, and afterwards only s is used.
    const engine::Ref<PopupInputInoculationFever> self(this);
    const bool stored = co_await WriteAsync(record);
    if (PopupInputInoculationFever* s = self.Get(); stored && s) s->Saved();
}

VESKO_COMPONENT(PopupInputInoculationFever,
                .Base<HDicObject>()
                    .Field("ViewComponent", &PopupInputInoculationFever::ViewComponent)
                    .Method("OnInit", &PopupInputInoculationFever::OnInit)
                    .Method("OnBtnEscape", &PopupInputInoculationFever::OnBtnEscape)
                    .Method("OnBtnSave", &PopupInputInoculationFever::OnBtnSave)
                    .Method("OnBtnTrash", &PopupInputInoculationFever::OnBtnTrash)
                    .Method("OnBtnModify", &PopupInputInoculationFever::OnBtnModify)
                    .Method("OnBtnCancel", &PopupInputInoculationFever::OnBtnCancel)
                    .Method("OnBtnDate", &PopupInputInoculationFever::OnBtnDate)
                    .Method("OnBtnTime", &PopupInputInoculationFever::OnBtnTime)
                    .Method("OnBtnInputTemp", &PopupInputInoculationFever::OnBtnInputTemp)
                    .Method("OnBtnReadNFC", &PopupInputInoculationFever::OnBtnReadNFC)
                    .Method("OnBtnClose", &PopupInputInoculationFever::OnBtnClose));

}  // namespace vesko
