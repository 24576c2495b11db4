/*
 * Lets the user write a daily note of a chosen kind and shows a stored one read-only until it is
 * modified. InitView loads the record, or opens an empty form when there is none, and ends in
 * InputEnable, which sets the whole screen to editing or reading. The pickers change the note's
 * time and kind in the members; OnBtnSave checks these and starts SaveTask, which puts them into
 * the record and waits for the write.
 */
#include "features/fever/PopupInputToday.h"

#include "app/core/diary/DiagnosisQuery.h"
#include "features/fever/NoteText.h"
#include "framework/core/data/HString.h"
#include "platform/engine/Registry.h"

namespace vesko {

namespace {

// Given to SetLayoutHeight while the note is read-only; editing gives 0 instead.
constexpr float kReadModeLess = 100.f;

}  // namespace

void PopupInputToday::OnInit() {
    SetUp("PopupInputToday");
    Bind("BtnDate", &PopupInputToday::OnBtnDate);
    Bind("BtnTime", &PopupInputToday::OnBtnTime);
    Bind("BtnWhat", &PopupInputToday::OnBtnWhat);
    // Called ahead of InitView, which already sets the layout height through InputEnable.
    KeepLayoutSize();
    ScrollLayoutOptimize();
    InitView();
    UpdateView();
}

void PopupInputToday::InitView() {
    if (!m_dataCur) {
        // The drop-down says what it asks for until a kind is chosen.
        SetText("TextWhat", Text("txt_select"));
        // InputEnable changes the mode buttons only for an existing record, so a new note shows
        // them here.
        ShowModeButtons(true);
        InputEnable(true);
        return;
    }
    // A kind that is not stored stays at -1, which shows the prompt below and is refused by
    // OnBtnSave.
    m_nSelMemoType = HString::ToAtoi(DiagnosisQuery::Member(*m_dataCur, "data_2"), -1);
    // If the stored date cannot be parsed, the time already held is kept.
    if (const auto date = HString::TryParseDateTime(DiagnosisQuery::Member(*m_dataCur, "date")))
        m_dateInputDateTime = *date;
    SetText("TextWhat", m_nSelMemoType > 0 ? NoteText::Label("memo_" + std::to_string(m_nSelMemoType))
                                           : Text("txt_select"));
    SetMemo(DiagnosisQuery::Member(*m_dataCur, "memo"));
    InputEnable(false);
}

void PopupInputToday::UpdateView() {
    SetText("TextDate", NoteText::DateText(m_dateInputDateTime));
    SetText("TextTime", NoteText::TimeText(m_dateInputDateTime));
}

void PopupInputToday::InputEnable(bool a_bEnabled) {
    m_bInputEnable = a_bEnabled;
    for (const char* name : {"BtnDate", "BtnTime", "BtnWhat", "InputFieldMemo"})
        SetInteractable(name, a_bEnabled);
    for (const char* name : {"TextDate", "TextTime", "TextWhat", "InputFieldMemo"}) Colour(name, a_bEnabled);
    SetActive("Arrow", a_bEnabled);
    // A new note has no read mode, so its buttons are left as InitView set them.
    if (m_dataCur) ShowModeButtons(a_bEnabled);
    SetLayoutHeight(a_bEnabled ? 0 : kReadModeLess);
}

void PopupInputToday::OnBtnDate() {
    // The date picker refuses a future value at once, unlike the time picker below.
    Pick(false, m_dateInputDateTime, true,
         [](PopupInputToday& a_s, DateTime a_dt) { a_s.m_dateInputDateTime = a_dt; });
}

void PopupInputToday::OnBtnTime() {
    // The false lets any time through, so a future one is caught only on saving: at 10:00 the user
    // can pick 18:00 for today, and OnBtnSave then answers with "over_time".
    Pick(true, m_dateInputDateTime, false,
         [](PopupInputToday& a_s, DateTime a_dt) { a_s.m_dateInputDateTime = a_dt; });
}

void PopupInputToday::OnBtnWhat() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    // Filled on first use and kept for later openings. The loop starts at 1 because the array's
    // first item is not a kind to offer.
    if (m_ltPickerItems.empty()) {
        const std::vector<std::string> keys = NoteText::ArrayKeys("arrMemoText");
        for (size_t i = 1; i < keys.size(); ++i) {
            const NoteText::Labelled kind = NoteText::OfKey(keys[i]);
            m_ltPickerItems.push_back(std::make_shared<PopupPicker::PopupPickerItem>(
                static_cast<int>(i), kind.label, kind.id == m_nSelMemoType,
                HParams::Create().SetInt("ID", kind.id)));
        }
    }
    const engine::Ref<PopupInputToday> self(this);
    nav->PushPopupPicker(
        [self](PopupPicker::ResultCode a_code, const PopupPicker::ItemList& a_selected, const HParams&) {
            PopupInputToday* s = self.Get();
            // Anything but a confirmed choice, or a popup that has gone, leaves the kind as it
            // was.
            if (!s || a_code != PopupPicker::ResultCode::OK || a_selected.empty() || !a_selected[0]) return;
            s->SetText("TextWhat", a_selected[0]->Label);
            // The id is kept, not the list position, since it is what "data_2" stores and what the
            // "memo_" label is built from.
            s->m_nSelMemoType = a_selected[0]->Extra.GetInt("ID");
        },
        m_ltPickerItems, 1, Text("txt_select"), false, 1);
}

void PopupInputToday::OnBtnSave() {
    if (m_bBusy) return;
    // A time equal to now is refused as well; only the past is accepted.
    if (m_dateInputDateTime >= HTime::Now()) {
        Alert("over_time");
        return;
    }
    // Covers both -1, nothing chosen, and a stored 0, which has no label either.
    if (m_nSelMemoType <= 0) {
        Alert("selete_memo");
        return;
    }
    engine::Spawn(SaveTask());
}

engine::Task<void> PopupInputToday::SaveTask() {
    // Modifying writes into the opened record; a new note gets a fresh one.
    HKeyValueDataNode::Ptr record = m_dataCur ? m_dataCur : AppData::current().dbFever->NewMDDataItem(4);
    record->SetChild("data_1", "4");
    record->SetChild("data_2", std::to_string(m_nSelMemoType));
    record->SetChild("memo", Memo());
    record->SetChild("date", HString::ToDateTimeToA(m_dateInputDateTime));
    // The popup can close during the write, so it is reached through this Ref afterwards and left
    // alone if gone.
    const engine::Ref<PopupInputToday> self(this);
    const bool stored = co_await WriteAsync(record);
    if (PopupInputToday* s = self.Get(); stored && s) s->Saved();
}

// The escape, trash, modify, cancel and close handlers are not declared in this class; they are
// inherited through NotePopup.
VESKO_COMPONENT(PopupInputToday, .Base<HDicObject>()
                                     .Field("ViewComponent", &PopupInputToday::ViewComponent)
                                     .Method("OnInit", &PopupInputToday::OnInit)
                                     .Method("OnBtnEscape", &PopupInputToday::OnBtnEscape)
                                     .Method("OnBtnSave", &PopupInputToday::OnBtnSave)
                                     .Method("OnBtnTrash", &PopupInputToday::OnBtnTrash)
                                     .Method("OnBtnModify", &PopupInputToday::OnBtnModify)
                                     .Method("OnBtnCancel", &PopupInputToday::OnBtnCancel)
                                     .Method("OnBtnDate", &PopupInputToday::OnBtnDate)
                                     .Method("OnBtnTime", &PopupInputToday::OnBtnTime)
                                     .Method("OnBtnWhat", &PopupInputToday::OnBtnWhat)
                                     .Method("OnBtnClose", &PopupInputToday::OnBtnClose));

}  // namespace vesko
