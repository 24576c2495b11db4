/*
 * Enters, shows and deletes one vaccination record. InitScroll builds the type table and fills the
 * list, InitView loads m_dataCur when there is one, and UpdateView writes date and time. While
 * editing, the ticked types live in the row toggles, and CheckedTypeIDs reads them back both for
 * the names on offer and for the save. The chosen names are held twice, as flags in
 * m_bArrSelVaccine and as joined ids in m_strSelVaccineIDs, and the two must change together.
 * Saving and deleting run as coroutines, and neither starts while m_bBusy is set.
 */
#include "features/vaccine/PopupVaccination.h"

#include <algorithm>

#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/settings/DataManager.h"
#include "app/device/native/AlarmManager.h"
#include "features/fever/NoteText.h"
#include "framework/core/data/HString.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/widgets/HColorSelector.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"

namespace vesko {

namespace {

// The child's id is appended: child 7 gives "LATEST_ALARM_VACCINATION_DATE_7".
constexpr const char* kAlarmDateKey = "LATEST_ALARM_VACCINATION_DATE_";

// Null for a missing row as well as for a row without a toggle, so callers test only the result.
ToggleButton* RowToggle(HScrollItem* a_row) {
    return a_row ? a_row->object().GetComponentInChildren<ToggleButton>(true) : nullptr;
}

std::string Join(const std::vector<std::string>& a_parts, const char* a_szSep) {
    std::string out;
    for (const std::string& part : a_parts) {
        // Goes by the text built so far, not by position: "3" and "5" with "_" give "3_5", and an
        // empty first part adds no separator.
        if (!out.empty()) out += a_szSep;
        out += part;
    }
    return out;
}

}  // namespace

void PopupVaccination::OnInit() {
    SetUp("PopupVaccination");
    Bind("BtnDate", &PopupVaccination::OnBtnDate);
    Bind("BtnTime", &PopupVaccination::OnBtnTime);
    Bind("BtnVaccineName", &PopupVaccination::OnBtnVaccineName);
    // The passed date counts for a new record only; an existing one brings its own in InitView.
    if (const auto* when = popup_bag::Read<DateTime>(Params, "InputDate", "PopupVaccination");
        when && !m_dataCur)
        m_dateInputDateTime = *when;
    KeepLayoutSize();
    // InitView follows because it ticks the rows that already exist; rows bound later find their
    // type in m_setRecordTypes, so the record's ticks appear either way.
    InitScroll();
    InitView();
    UpdateView();
}

void PopupVaccination::InitScroll() {
    HScrollRect* list = hScrollRect();
    if (!list) return;
    // The table and the listeners are set up once. A second call only refreshes the list, as
    // adding the listeners again would bind each row twice.
    if (!m_bScrollInit) {
        m_bScrollInit = true;
        list->RemoveItemsAll();
        m_arrVaccineType.clear();
        m_types.clear();
        for (const std::string& key : VaccinationText::TypeKeys(Locale::current())) {
            const std::string text = Language::GetString(key);
            const std::optional<VaccinationText::Labelled> type = VaccinationText::Parse(text);
            // A text that does not parse is left out of both vectors, which keeps their indexes
            // equal; the row index relies on that.
            if (!type) continue;
            m_arrVaccineType.push_back(text);
            m_types.push_back(*type);
        }
        const engine::Ref<PopupVaccination> self(this);
        // Each update starts with one empty Ref per type, so BindRow can store by index and rows()
        // skips what is not bound yet.
        list->OnItemUpdateBegin.AddListener([self](bool) {
            if (PopupVaccination* s = self.Get())
                s->m_arrVaccineTypeScrollItem.assign(s->m_arrVaccineType.size(), {});
        });
        list->OnItemUpdate.AddListener([self](int a_nIndex, HScrollItem* a_row, engine::RectTransform*) {
            if (PopupVaccination* s = self.Get()) s->BindRow(a_nIndex, a_row);
        });
    }
    list->UpdateList(static_cast<int>(m_arrVaccineType.size()), true, {}, kRowsPerFrame);
}

void PopupVaccination::BindRow(int a_nIndex, HScrollItem* a_row) {
    if (!a_row || a_nIndex < 0 || a_nIndex >= static_cast<int>(m_types.size())) return;
    const VaccinationText::Labelled& type = m_types[a_nIndex];
    // CheckedTypeIDs and InitView identify the row by this "ID", not by its position.
    a_row->Params.SetInt("ID", type.id);
    if (ToggleButton* toggle = RowToggle(a_row)) {
        toggle->SetOn(m_setRecordTypes.count(type.id) > 0);
        toggle->SetText(type.label);
    }
    if (a_nIndex < static_cast<int>(m_arrVaccineTypeScrollItem.size()))
        m_arrVaccineTypeScrollItem[a_nIndex].Reset(a_row);
}

// Destroyed or unbound rows are skipped, so a position in the result need not be the type's index.
std::vector<HScrollItem*> PopupVaccination::rows() const {
    std::vector<HScrollItem*> out;
    for (const auto& row : m_arrVaccineTypeScrollItem)
        if (HScrollItem* r = row.Get()) out.push_back(r);
    return out;
}

// The ids come in list order. The toggles are the only place where the user's ticks are kept, so a
// type without a live row is not reported.
std::vector<int> PopupVaccination::CheckedTypeIDs() const {
    std::vector<int> ids;
    for (HScrollItem* row : rows()) {
        ToggleButton* toggle = RowToggle(row);
        if (toggle && toggle->On()) ids.push_back(row->Params.GetInt("ID"));
    }
    return ids;
}

void PopupVaccination::InitView() {
    if (!m_dataCur) {
        ShowModeButtons(true);
        InputEnable(true);
        // The empty text brings up the hint in place of names.
        SetNames("");
        return;
    }
    if (const auto date = HString::TryParseDateTime(DiagnosisQuery::Member(*m_dataCur, "date")))
        m_dateInputDateTime = *date;
    std::vector<std::string> types;
    // "2_5" yields the types 2 and 5; zero and negative ids are passed over. Each id is remembered
    // for rows still to be bound and ticked at once on rows already there.
    for (int id : VaccinationText::Ints(DiagnosisQuery::Member(*m_dataCur, "data_2"), '_')) {
        if (id <= 0) continue;
        m_setRecordTypes.insert(id);
        types.push_back(VaccinationText::TypeLabel(id));
        for (HScrollItem* row : rows())
            if (row->Params.GetInt("ID") == id)
                if (ToggleButton* toggle = RowToggle(row)) toggle->SetOn(true);
    }
    SetText("TextVaccineTypes", Join(types, ", "));
    std::vector<std::string> names;
    std::vector<std::string> ids;
    for (int id : VaccinationText::Ints(DiagnosisQuery::Member(*m_dataCur, "data_3"), '_')) {
        // The flags are addressed by index while the record stores ids, so an id without an index
        // is dropped. An id with an index but no name stays in m_strSelVaccineIDs and is merely
        // not shown.
        const std::optional<int> index = VaccinationText::NameIndex(id);
        if (!index) continue;
        m_bArrSelVaccine[*index] = true;
        ids.push_back(std::to_string(id));
        if (const auto name = VaccinationText::Name(*index)) names.push_back(name->label);
    }
    m_strSelVaccineIDs = Join(ids, "_");
    SetNames(Join(names, ", "));
    SetMemo(DiagnosisQuery::Member(*m_dataCur, "memo"));
    ShowModeButtons(false);
    InputEnable(false);
}

// Changes only the label and its colour, entry 0 for the hint and 1 for names; the caller has to
// set m_strSelVaccineIDs itself.
void PopupVaccination::SetNames(const std::string& a_strText) {
    engine::Text* text = Texts["TextVaccineNames"];
    if (!text) return;
    text->SetText(a_strText.empty() ? Text("hint_vacc_name") : a_strText);
    if (HColorSelector* colour = text->object().GetComponent<HColorSelector>())
        colour->Select(a_strText.empty() ? 0 : 1);
}

void PopupVaccination::UpdateView() {
    SetText("TextDate", NoteText::DateText(m_dateInputDateTime));
    SetText("TextTime", NoteText::TimeText(m_dateInputDateTime));
}

void PopupVaccination::InputEnable(bool a_bEnabled) {
    m_bInputEnable = a_bEnabled;
    for (const char* name : {"BtnDate", "BtnTime", "BtnVaccineName", "InputFieldMemo"})
        SetInteractable(name, a_bEnabled);
    for (const char* name : {"TextDate", "TextTime", "InputFieldMemo"}) Colour(name, a_bEnabled);
    SetActive("Arrow", a_bEnabled);
    // The toggle list and ObjVaccinTypes take turns: the list shows while editing, the other while
    // reading.
    SetActive("ObjVaccinTypes", !a_bEnabled);
    SetActive("ScrollRect", a_bEnabled);
    // For a new record InitView shows the buttons itself.
    if (m_dataCur) ShowModeButtons(a_bEnabled);
    SetLayoutHeight(a_bEnabled ? 0 : kReadModeLess);
}

void PopupVaccination::OnBtnDate() {
    Pick(false, m_dateInputDateTime, true,
         [](PopupVaccination& a_s, DateTime a_dt) { a_s.m_dateInputDateTime = a_dt; });
}

void PopupVaccination::OnBtnTime() {
    Pick(true, m_dateInputDateTime, true,
         [](PopupVaccination& a_s, DateTime a_dt) { a_s.m_dateInputDateTime = a_dt; });
}

std::vector<int> PopupVaccination::OfferedNameIndexes() const {
    // One flag per name removes duplicates and sorts: types with the names 4, 1 and 4, 7 offer 1,
    // 4, 7. The indexes are not checked here, so TypeNameIndexes must stay below
    // VACCINE_NAME_COUNT.
    std::array<bool, VACCINE_NAME_COUNT> show{};
    for (int type : CheckedTypeIDs())
        for (int index : VaccinationText::TypeNameIndexes(type)) show[index] = true;
    std::vector<int> out;
    for (int i = 0; i < VACCINE_NAME_COUNT; ++i)
        if (show[i]) out.push_back(i);
    return out;
}

void PopupVaccination::OnBtnVaccineName() {
    // Rebuilt on each press, because the ticked types may have changed since the last one. Names
    // chosen earlier are offered as selected, and each item carries its id as "ID" for the
    // callback to read back.
    m_bArrShowVaccine.fill(false);
    m_ltVaccineItems.clear();
    for (int index : OfferedNameIndexes()) {
        m_bArrShowVaccine[index] = true;
        const std::optional<VaccinationText::Labelled> name = VaccinationText::Name(index);
        if (!name) continue;
        m_ltVaccineItems.push_back(std::make_shared<PopupPicker::PopupPickerItem>(
            index, name->label, m_bArrSelVaccine[index],
            HParams::Create().SetString("ID", std::to_string(name->id))));
    }
    // Reached when no type is ticked and also when the ticked types have no names to offer.
    if (m_ltVaccineItems.empty()) {
        Alert("memo_guide_4");
        return;
    }
    Navigation* nav = Navigation::current();
    if (!nav) return;
    const engine::Ref<PopupVaccination> self(this);
    nav->PushPopupPicker(
        [self](PopupPicker::ResultCode a_code, const PopupPicker::ItemList& a_selected, const HParams&) {
            PopupVaccination* s = self.Get();
            // Cancelling or confirming nothing keeps the earlier choice.
            if (!s || a_code != PopupPicker::ResultCode::OK || a_selected.empty()) return;
            // Clears every flag first, so names that are no longer offered do not survive in the
            // new choice.
            s->m_bArrSelVaccine.fill(false);
            std::vector<std::string> ids;
            std::vector<std::string> labels;
            for (const auto& item : a_selected) {
                if (!item) continue;
                s->m_bArrSelVaccine[item->Index] = true;
                ids.push_back(item->Extra.GetString("ID").value_or(""));
                labels.push_back(item->Label);
            }
            s->m_strSelVaccineIDs = Join(ids, "_");
            s->SetNames(Join(labels, ", "));
        },
        m_ltVaccineItems, 10, Text("txt_select"), false, 1);
}

void PopupVaccination::OnBtnSave() {
    if (m_bBusy) return;
    std::vector<std::string> types;
    for (int id : CheckedTypeIDs()) types.push_back(std::to_string(id));
    // At least one type is required, while names may stay empty.
    if (types.empty()) {
        Alert("memo_guide_4");
        return;
    }
    // Only past times pass; the present moment is refused as well.
    if (m_dateInputDateTime >= HTime::Now()) {
        Alert("over_time");
        return;
    }
    // Set before the write starts, so that a second press cannot store a second record.
    m_bBusy = true;
    engine::Spawn(SaveTask(Join(types, "_")));
}

// The types come by value so that the coroutine owns its copy; the caller's joined string is a
// temporary that ends with the Spawn statement.
engine::Task<void> PopupVaccination::SaveTask(std::string a_strTypes) {
    HKeyValueDataNode::Ptr record = m_dataCur ? m_dataCur : AppData::current().dbFever->NewMDDataItem(4);
    record->SetChild("data_1", KIND);
    record->SetChild("data_2", a_strTypes);
    // Without a chosen name the field holds "-1" instead of an empty text.
    record->SetChild("data_3", m_strSelVaccineIDs.empty() ? "-1" : m_strSelVaccineIDs);
    record->SetChild("memo", Memo());
    record->SetChild("date", HString::ToDateTimeToA(m_dateInputDateTime));
    // Needed because the popup may be destroyed during the wait; from there on only s may be used.
    const engine::Ref<PopupVaccination> self(this);
    const bool stored = co_await WriteAsync(record);
    PopupVaccination* s = self.Get();
    if (!stored || !s) co_return;
    // The answer closes the popup.
    s->Saved();
}

void PopupVaccination::OnBtnTrash() {
    Navigation* nav = Navigation::current();
    // A new entry has nothing stored to delete, so the question is asked for an existing record
    // only.
    if (!nav || !m_dataCur) return;
    const engine::Ref<PopupVaccination> self(this);
    nav->PushPopupAlert(
        Text("really_delete"),
        [self](PopupAlert::ResultCode a_code, const HParams&) {
            PopupVaccination* s = self.Get();
            if (s && a_code == PopupAlert::ResultCode::OK) engine::Spawn(s->DeleteTask());
        },
        Text("warning"), Text("BTN_YES"), Text("BTN_NO"));
}

engine::Task<void> PopupVaccination::DeleteTask() {
    // Tested again here, since the state may have changed while the question was open.
    if (m_bBusy || !m_dataCur) co_return;
    const int64_t child = AppData::current().DataCache.SelBabyID();
    // The alarm is cancelled only if it was set for this very record. The dates are compared as
    // text, so both must be written in the same format; another vaccination's alarm stays.
    if (DataManager::GetString(kAlarmDateKey + std::to_string(child)) ==
        DiagnosisQuery::Member(*m_dataCur, "date"))
        AlarmManager::CancelVaccinationAlarm(child);
    // The answer closes the popup.
    co_await DeleteAsync();
}

// The handlers for escape, modify, cancel and close are registered here although this file does
// not define them.
VESKO_COMPONENT(PopupVaccination, .Base<HDicObject>()
                                      .Field("ViewComponent", &PopupVaccination::ViewComponent)
                                      .Method("OnInit", &PopupVaccination::OnInit)
                                      .Method("OnBtnEscape", &PopupVaccination::OnBtnEscape)
                                      .Method("OnBtnSave", &PopupVaccination::OnBtnSave)
                                      .Method("OnBtnTrash", &PopupVaccination::OnBtnTrash)
                                      .Method("OnBtnModify", &PopupVaccination::OnBtnModify)
                                      .Method("OnBtnCancel", &PopupVaccination::OnBtnCancel)
                                      .Method("OnBtnDate", &PopupVaccination::OnBtnDate)
                                      .Method("OnBtnTime", &PopupVaccination::OnBtnTime)
                                      .Method("OnBtnVaccineName", &PopupVaccination::OnBtnVaccineName)
                                      .Method("OnBtnClose", &PopupVaccination::OnBtnClose));

}  // namespace vesko
