/*
 * Builds a tick list of symptoms from configuration, fills it from an existing note when there is
 * one, and writes the ticked IDs, memo and time to a record. Opening runs in a fixed order: keys
 * are read, rows are made from them, then the note's stored IDs are ticked on those rows. Each row
 * carries its ID in Params, and loading and saving match by that ID, not by row position. A null
 * m_dataCur means a new, editable note; otherwise the popup starts read-only. Saving validates
 * first, then continues in a coroutine during which the popup may go away.
 */
#include "features/fever/PopupSymptom.h"

#include "app/core/diary/DiagnosisQuery.h"
#include "app/device/push/FirebaseManager.h"
#include "features/fever/NoteText.h"
#include "framework/core/data/HString.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"

namespace vesko {

namespace {

constexpr float kReadModeLess = 500.f;

ToggleButton* RowToggle(HScrollItem* a_row) {
    return a_row ? a_row->object().GetComponentInChildren<ToggleButton>(true) : nullptr;
}

}  // namespace

void PopupSymptom::OnInit() {
    SetUp("PopupSymptom");
    Bind("BtnDate", &PopupSymptom::OnBtnDate);
    Bind("BtnTime", &PopupSymptom::OnBtnTime);
    KeepLayoutSize();
    // Must come before the log event, which uses the list name, and before OnInitScroll, which
    // makes one row per key.
    ReadList();
    FirebaseManager::LogEvent("enter_symptom_page_" + m_strSymptomDataName);
    OnInitScroll();
    InitView();
    // Runs after InitView because an existing note may have replaced m_dateInputDateTime there.
    UpdateView();
}

// The configured list is taken when it parses and yields at least one key. A missing, empty or
// unparsable value, or one without keys, falls through to the packaged "arrSymptomText" keys and
// the name "default".
void PopupSymptom::ReadList() {
    m_arrSymptomType.clear();
    const HKeyValueDataNode* value = AppData::current().appValue.FindChild("SYMPTOM_LIST_ORDER");
    if (value && !value->Value().empty()) {
        HKeyValueData list;
        if (list.SetJsonString(value->Value())) {
            HKeyValueDataNode* keys = list.FindChild("value");
            for (int i = 0; keys && i < keys->Count(); ++i)
                if (const HKeyValueDataNode::Ptr key = (*keys)[i]) m_arrSymptomType.push_back(key->Value());
            if (!m_arrSymptomType.empty()) {
                m_symptomData = list;
                if (const HKeyValueDataNode* name = list.FindChild("name"))
                    m_strSymptomDataName = name->Value();
                return;
            }
        } else {
            engine::Log::Warning(
                "PopupSymptom: \"SYMPTOM_LIST_ORDER\" is no JSON; the packaged list is used");
        }
    }
    m_strSymptomDataName = "default";
    m_arrSymptomType = NoteText::ArrayKeys("arrSymptomText");
}

void PopupSymptom::OnInitScroll() {
    HScrollRect* list = hScrollRect();
    m_arrSymptomTypeScrollItem.clear();
    if (!list) return;
    list->RemoveItemsAll();
    for (const std::string& key : m_arrSymptomType) {
        const NoteText::Labelled type = NoteText::OfKey(key);
        // The callback holds type by reference, so it has to run before this loop iteration ends.
        list->AddListItemToTail([this, &type](int, HScrollItem* a_row) {
            a_row->Params.SetInt("ID", type.id);
            if (ToggleButton* toggle = RowToggle(a_row)) {
                toggle->SetOn(false);
                toggle->SetText(type.label);
            }
            m_arrSymptomTypeScrollItem.emplace_back(a_row);
        });
    }
}

std::vector<HScrollItem*> PopupSymptom::rows() const {
    std::vector<HScrollItem*> out;
    // Rows are held as refs, and one whose object is gone is left out, so callers get non-null
    // pointers.
    for (const auto& row : m_arrSymptomTypeScrollItem)
        if (HScrollItem* r = row.Get()) out.push_back(r);
    return out;
}

std::string PopupSymptom::CheckedIDs() const {
    std::string ids;
    for (HScrollItem* row : rows()) {
        ToggleButton* toggle = RowToggle(row);
        if (!toggle || !toggle->On()) continue;
        // The separator goes in front of every ID but the first: ticked rows 3 and 7 give "3_7",
        // and no ticks give "", which OnBtnSave takes as nothing chosen.
        if (!ids.empty()) ids += "_";
        ids += std::to_string(row->Params.GetInt("ID"));
    }
    return ids;
}

void PopupSymptom::InitView() {
    if (!m_dataCur) {
        ShowModeButtons(true);
        InputEnable(true);
        return;
    }
    // A date that does not parse leaves m_dateInputDateTime as it was.
    if (const auto date = HString::TryParseDateTime(DiagnosisQuery::Member(*m_dataCur, "date")))
        m_dateInputDateTime = *date;
    std::string summary;
    const std::string& stored = DiagnosisQuery::Member(*m_dataCur, "data_2");
    size_t from = 0;
    // Splits on "_" by hand. For "3_7" the first pass reads 3 and sets from to 2, the second reads
    // 7 and sets from to 4, past the size of 3, which ends the loop.
    while (from <= stored.size()) {
        const size_t to = std::min(stored.find('_', from), stored.size());
        const int id = HString::ToAtoi(stored.substr(from, to - from), 0);
        // Advanced before the continue below, so a skipped piece cannot stall the loop.
        from = to + 1;
        if (id <= 0) continue;
        if (!summary.empty()) summary += ", ";
        // The label comes from the ID, not from a row, so a stored symptom that the current list
        // lacks still shows in the summary.
        summary += NoteText::Label("symptom_" + std::to_string(id));
        for (HScrollItem* row : rows())
            if (row->Params.GetInt("ID") == id)
                if (ToggleButton* toggle = RowToggle(row)) toggle->SetOn(true);
    }
    SetText("TextSymptomTypes", summary);
    SetMemo(DiagnosisQuery::Member(*m_dataCur, "memo"));
    ShowModeButtons(false);
    InputEnable(false);
}

void PopupSymptom::UpdateView() {
    SetText("TextDate", NoteText::DateText(m_dateInputDateTime));
    SetText("TextTime", NoteText::TimeText(m_dateInputDateTime));
}

// Switches between editing and reading: the checklist shows while editing, and the text summary
// takes its place while reading.
void PopupSymptom::InputEnable(bool a_bOn) {
    m_bInputEnable = a_bOn;
    SetInteractable("BtnDate", a_bOn);
    SetInteractable("BtnTime", a_bOn);
    SetInteractable("InputFieldMemo", a_bOn);
    for (const char* name : {"TextDate", "TextTime", "InputFieldMemo"}) Colour(name, a_bOn);
    SetActive("ScrollRect", a_bOn);
    SetActive("ObjSymptomTypes", !a_bOn);
    // A new note has its buttons set once by InitView; with an existing note they follow the mode.
    if (m_dataCur) ShowModeButtons(a_bOn);
    SetLayoutHeight(a_bOn ? 0 : kReadModeLess);
}

void PopupSymptom::OnBtnDate() {
    // Date and time pickers edit the same DateTime; the first argument, false here and true in
    // OnBtnTime, tells them apart.
    Pick(false, m_dateInputDateTime, true,
         [](PopupSymptom& a_s, DateTime a_dt) { a_s.m_dateInputDateTime = a_dt; });
}

void PopupSymptom::OnBtnTime() {
    Pick(true, m_dateInputDateTime, true,
         [](PopupSymptom& a_s, DateTime a_dt) { a_s.m_dateInputDateTime = a_dt; });
}

void PopupSymptom::OnBtnSave() {
    if (m_bBusy) return;
    const std::string ids = CheckedIDs();
    if (ids.empty()) {
        Alert("memo_guide_1");
        return;
    }
    // A time equal to now is refused as well as a later one.
    if (m_dateInputDateTime >= HTime::Now()) {
        Alert("over_time");
        return;
    }
    engine::Spawn(SaveTask(ids));
}

// The IDs are passed by value so that the coroutine owns its copy across the suspension.
engine::Task<void> PopupSymptom::SaveTask(std::string a_strIDs) {
    // An edit writes into the note already open; without one a new record is made.
    HKeyValueDataNode::Ptr record = m_dataCur ? m_dataCur : AppData::current().dbFever->NewMDDataItem(4);
    record->SetChild("data_1", "1");
    record->SetChild("data_2", a_strIDs);
    record->SetChild("memo", Memo());
    record->SetChild("date", HString::ToDateTimeToA(m_dateInputDateTime));
    const engine::Ref<PopupSymptom> self(this);
    const bool stored = co_await WriteAsync(record);
    // The popup may be destroyed during the write, so after the co_await members are reached
    // through s, and the event is logged after a successful write with the popup still alive.
    PopupSymptom* s = self.Get();
    if (!stored || !s) co_return;
    FirebaseManager::LogEvent("submit_symptom_page_" + s->m_strSymptomDataName);
    s->Saved();
}

// OnBtnEscape, OnBtnTrash, OnBtnModify, OnBtnCancel and OnBtnClose are inherited, since
// PopupSymptom does not declare them.
VESKO_COMPONENT(PopupSymptom, .Base<HDicObject>()
                                  .Field("ViewComponent", &PopupSymptom::ViewComponent)
                                  .Method("OnInit", &PopupSymptom::OnInit)
                                  .Method("OnBtnEscape", &PopupSymptom::OnBtnEscape)
                                  .Method("OnBtnSave", &PopupSymptom::OnBtnSave)
                                  .Method("OnBtnTrash", &PopupSymptom::OnBtnTrash)
                                  .Method("OnBtnModify", &PopupSymptom::OnBtnModify)
                                  .Method("OnBtnCancel", &PopupSymptom::OnBtnCancel)
                                  .Method("OnBtnDate", &PopupSymptom::OnBtnDate)
                                  .Method("OnBtnTime", &PopupSymptom::OnBtnTime)
                                  .Method("OnBtnClose", &PopupSymptom::OnBtnClose));

}  // namespace vesko
