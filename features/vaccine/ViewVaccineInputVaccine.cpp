/*
 * Lets the user enter or edit one vaccine dose: its date and time, the vaccine, the place and
 * whether it is the first or the second dose. OnInit loads the picker rows, then the earlier first
 * dose and the record being edited, and ends in Refresh, which redraws the screen from the
 * members. The pickers and the first-dose question change those members and call Refresh again.
 * The choices live in the Check flags of the picker items, and m_nViewType (0 first dose, 1
 * second) decides which parts show and which dose number is saved.
 */
#include "features/vaccine/ViewVaccineInputVaccine.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/ClockText.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HColorSelector.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/GridLayoutGroup.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

std::string Text(std::string_view a_strKey) { return Language::GetString(a_strKey); }

std::string WithNumber(std::string_view a_strKey, const std::string& a_strNumber) {
    std::string text = Text(a_strKey);
    HString::ReplaceAll(text, "[n]", a_strNumber);
    return text;
}

// A missing field and an empty one both read as "", so callers need no null check.
std::string Member(const HKeyValueDataNode& a_row, const char* a_szKey) {
    const HKeyValueDataNode* child = a_row.FindChild(a_szKey);
    return child ? child->Value() : "";
}

// Names the row field holding the label in the current language: "ko" gives "NAME_KO". The lambda
// takes an unsigned char because std::toupper is undefined for negative char values.
std::string NameField() {
    std::string prefix = Language::LANGUAGE_PREFIX();
    std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return "NAME_" + prefix;
}

// The list of the "VACCINE" data set and its picker rows in data-set order; a row without an ID could never
// be stored as a choice and is left out.
PopupPicker::ItemList BuildRows(const char* a_szList, HKeyValueData& a_list) {
    // Cleared first, so a data set without this list leaves no old rows behind and the picker is
    // empty.
    a_list = HKeyValueData();
    PopupPicker::ItemList items;
    HKeyValueDataNode* list = AppData::current().Data["VACCINE"].FindChild(a_szList);
    if (!list) return items;
    a_list = list->ToKeyValueData();
    const std::string name = NameField();
    for (int i = 0; i < list->Count(); ++i) {
        const HKeyValueDataNode::Ptr row = (*list)[i];
        const HKeyValueDataNode* id = row ? row->FindChild("ID") : nullptr;
        if (!id || id->Value().empty()) {
            engine::Log::Warning(std::string("ViewVaccineInputVaccine: a row of ") + a_szList + " has no ID");
            continue;
        }
        // Numbered by the items kept so far, so the numbers have no gaps: if the second of three
        // rows has no ID, the other two get 0 and 1. They therefore need not match the positions
        // in a_list, which is filled before the filtering; find a row by its ID instead.
        items.push_back(std::make_shared<PopupPicker::PopupPickerItem>(
            static_cast<int>(items.size()), Member(*row, name.c_str()), false,
            HParams::Create().SetString("ID", id->Value())));
    }
    return items;
}

// The result points into the list passed in, so it must not be kept across a change of that list.
// If several items are checked, the first one counts.
const PopupPicker::ItemPtr* Chosen(const PopupPicker::ItemList& a_items) {
    for (const PopupPicker::ItemPtr& item : a_items)
        if (item && item->Check) return &item;
    return nullptr;
}

std::string IdOf(const PopupPicker::ItemPtr& a_item) { return a_item->Extra.GetString("ID").value_or(""); }

// Sets the flag on each item, so an earlier choice is cleared as well. An empty ID, or one no
// longer in the data set, leaves nothing checked, and the save then asks for a new choice.
void Check(PopupPicker::ItemList& a_items, const std::string& a_strID) {
    for (PopupPicker::ItemPtr& item : a_items) item->Check = !a_strID.empty() && IdOf(item) == a_strID;
}

std::string LabelOf(const PopupPicker::ItemList& a_items, const std::string& a_strID) {
    for (const PopupPicker::ItemPtr& item : a_items)
        if (IdOf(item) == a_strID) return item->Label;
    return "";
}

// Ten characters for a four-digit year, such as "2021-03-05", so the buffer has room to spare.
std::string DayText(const DateTime& a_dt) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", a_dt.Year(), a_dt.Month(), a_dt.Day());
    return buf;
}

std::string TimeText(const DateTime& a_dt) { return ClockText::Time(a_dt); }

DateTime StartOfDay(const DateTime& a_dt) { return DateTime(a_dt.Year(), a_dt.Month(), a_dt.Day(), 0, 0, 0); }

}  // namespace

void ViewVaccineInputVaccine::OnInit() {
    TakeBag();
    InitDicObject();
    m_editor.Read(Params, "ViewVaccineInputVaccine");
    // Any other number is taken as the first dose.
    const int* viewType = Params.TryGet<int>("ViewType");
    m_nViewType = viewType && *viewType == 1 ? 1 : 0;
    m_dataCur = m_editor.DataItem();
    // Only type 104 may be edited here, since the save would write the dose fields into whatever
    // record it holds. The return comes before the wiring, so no button of the closing screen
    // reacts.
    if (m_dataCur && Member(*m_dataCur, "type") != "104") {
        engine::Log::Warning("ViewVaccineInputVaccine: not a dose record, type " +
                             Member(*m_dataCur, "type"));
        Close();
        return;
    }
    // The starting value for a new dose; TakeRecord replaces it with the record's own date if that
    // can be read.
    m_dateVaccineDate = HTime::Now();
    ScrollAutoEnable();

    const engine::Ref<ViewVaccineInputVaccine> self(this);
    const auto bind = [&](const char* a_szName, void (ViewVaccineInputVaccine::*a_fn)()) {
        if (engine::Button* button = Buttons[a_szName])
            button->onClick().AddListener([self, a_fn] {
                if (ViewVaccineInputVaccine* v = self.Get()) (v->*a_fn)();
            });
    };
    bind("BtnBack", &ViewVaccineInputVaccine::OnBtnBack);
    bind("BtnDate", &ViewVaccineInputVaccine::OnBtnDate);
    bind("BtnTime", &ViewVaccineInputVaccine::OnBtnTime);
    bind("BtnVaccineType", &ViewVaccineInputVaccine::OnBtnVaccineType);
    bind("BtnVaccinePlace", &ViewVaccineInputVaccine::OnBtnVaccinePlace);
    bind("BtnDone", &ViewVaccineInputVaccine::OnBtnDone);
    bind("BtnTrash", &ViewVaccineInputVaccine::OnBtnTrash);
    m_btnTrash = Buttons["BtnTrash"];
    if (HDicMark* mark = DicMarks["BtnIsFirstVaccine"]) m_tgroupFirst = mark->toggleButtonSelector();
    // Attached before TakeRecord selects "yes" for a saved first dose. That is harmless, as
    // OnFirstDoseAnswer ignores index 1 and any answer while a record is being edited.
    if (m_tgroupFirst)
        m_tgroupFirst->OnSelectorChanged.AddListener([self](int a_nIndex, const auto&) {
            if (ViewVaccineInputVaccine* v = self.Get()) v->OnFirstDoseAnswer(a_nIndex);
        });

    // Both lists must be built before LookUpFirstDose and TakeRecord, which look up labels and set
    // the checks in them.
    m_pickerVaccineItems = BuildRows("COVID_VACCINE", m_vaccineData);
    m_pickerVaccinePlaceItems = BuildRows("VACCINE_PLACE", m_vaccinePlace);
    SetActive("LayoutT2", false);
    // Goes by the "ViewType" the screen was opened with; TakeRecord may set m_nViewType again
    // afterwards from the record.
    if (m_nViewType == 1) LookUpFirstDose();
    if (m_dataCur)
        TakeRecord();
    else
        SetActive("BtnTrash", false);
    SetText("TextVaccintType", Text("VIEW_INPUT_VACCINE_TEXT23"));
    SetText("TextVaccinePlace", Text("VIEW_INPUT_VACCINE_TEXT24"));
    Refresh();
}

void ViewVaccineInputVaccine::LookUpFirstDose() {
    AppData& model = AppData::current();
    if (!model.dbFever) return;
    // Takes the selected child's dose records with dose number 1, newest first, and only one row:
    // if there are several first doses, the latest counts.
    HKeyValueData rows = model.dbFever->GetMDDataItems(104, model.DataCache.SelBabyID(), "data_3='1'",
                                                       "order by date desc limit 0, 1;");
    const HKeyValueDataNode::Ptr first = rows[0];
    // With no first dose recorded, m_dateMin keeps its minimum value, so the date has no lower
    // limit, and LayoutT2 stays hidden.
    if (!first) return;
    const DateTime date = HString::ToAtoDateTime(Member(*first, "date"));
    // The earliest moment allowed is midnight after the first dose. For a first dose on 2021-03-05
    // at 14:30 it is 2021-03-06 00:00, so 23:59 on the 5th is refused and any time on the 6th
    // passes.
    m_dateMin = StartOfDay(date).AddDays(1);
    SetText("TextT2Date", DayText(date));
    SetText("TextT2Vaccine", LabelOf(m_pickerVaccineItems, Member(*first, "data_2")));
    SetText("TextT2Rounds", WithNumber("VIEW_INPUT_VACCINE_TEXT06", Member(*first, "data_3")));
    SetText("TextT2Place", LabelOf(m_pickerVaccinePlaceItems, Member(*first, "data_4")));
    SetActive("LayoutT2", true);
}

void ViewVaccineInputVaccine::TakeRecord() {
    SetActive("BtnTrash", true);
    // An unreadable date leaves the current time from OnInit in place.
    if (const std::optional<DateTime> date = HString::TryParseDateTime(Member(*m_dataCur, "date")))
        m_dateVaccineDate = *date;
    Check(m_pickerVaccineItems, Member(*m_dataCur, "data_2"));
    Check(m_pickerVaccinePlaceItems, Member(*m_dataCur, "data_4"));
    const std::string order = Member(*m_dataCur, "data_3");
    // Anything but "2", even a missing number, counts as the first dose, and the next save writes
    // it as "1".
    m_nViewType = order == "2" ? 1 : 0;
    // The save of a first dose demands the answer "yes", so a stored one gets it preset and
    // locked; otherwise the user would have to answer again on each edit.
    if (order == "1" && m_tgroupFirst) {
        m_tgroupFirst->Select(1, true);
        m_tgroupFirst->SetInteractable(false);
    }
}

// Redraws from the members and changes none of them, so it can be called after any change and as
// often as needed.
void ViewVaccineInputVaccine::Refresh() {
    SetActive("LayoutT1", m_nViewType == 0);
    // LayoutT2 is only ever hidden here. LookUpFirstDose is what shows it, once it has a first
    // dose to fill in.
    if (m_nViewType == 0) SetActive("LayoutT2", false);
    // The type counts from 0 and the texts from 1: type 1 puts "2" in place of "[n]".
    const std::string number = std::to_string(m_nViewType + 1);
    SetText("TextBox", WithNumber("VIEW_INPUT_VACCINE_TEXT07", number));
    SetText("TextQ1", WithNumber("VIEW_INPUT_VACCINE_TEXT11", number));
    SetText("TextDate", DayText(m_dateVaccineDate));
    SetText("TextTime", TimeText(m_dateVaccineDate));
    if (Language::LANGUAGE_PREFIX() != "ko")
        if (HDicMark* mark = DicMarks["LayoutInfoT2"])
            if (auto* grid = mark->object().GetComponent<engine::GridLayoutGroup>())
                grid->SetCellSize({864, 60});
    ShowChosen("TextVaccintType", m_pickerVaccineItems, "VIEW_INPUT_VACCINE_TEXT23");
    ShowChosen("TextVaccinePlace", m_pickerVaccinePlaceItems, "VIEW_INPUT_VACCINE_TEXT24");
}

// Shows the label of the checked item, or the placeholder if there is none. The colour selector
// sits on the mark with the same name as the text, 1 for a choice and 0 for the placeholder;
// without it only the text changes.
void ViewVaccineInputVaccine::ShowChosen(const char* a_szText, const PopupPicker::ItemList& a_items,
                                         const char* a_szPlaceholder) {
    const PopupPicker::ItemPtr* chosen = Chosen(a_items);
    HDicMark* mark = DicMarks[a_szText];
    HColorSelector* colour = mark ? mark->hColorSelector() : nullptr;
    if (colour) colour->Select(chosen ? 1 : 0);
    SetText(a_szText, chosen ? (*chosen)->Label : Text(a_szPlaceholder));
}

void ViewVaccineInputVaccine::OnFirstDoseAnswer(int a_nIndex) {
    // Only "no" on a new entry still treated as a first dose leads to the question; a stored
    // record keeps its dose number.
    if (a_nIndex != 0 || m_nViewType != 0 || m_dataCur) return;
    Navigation* nav = Navigation::current();
    if (!nav) return;
    const engine::Ref<ViewVaccineInputVaccine> self(this);
    nav->PushPopupAlert2(
        Text("VIEW_INPUT_VACCINE_TEXT01"),
        [self](PopupAlert2::ResultCode a_code, const HParams&) {
            ViewVaccineInputVaccine* v = self.Get();
            // Any result but OK leaves the type at 0 and the answer at "no", which Done refuses,
            // so the user has to decide one way or the other.
            if (!v || a_code != PopupAlert2::ResultCode::OK) return;
            v->m_nViewType = 1;
            v->Refresh();
        },
        "", Text("VIEW_INPUT_VACCINE_TEXT02"), Text("VIEW_INPUT_VACCINE_TEXT03"));
}

// One picker serves both buttons and starts from the current value; a_bTime chooses its kind and
// the method that checks the result. Cancelling leaves the date as it was.
void ViewVaccineInputVaccine::OpenDatePicker(bool a_bTime) {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    const engine::Ref<ViewVaccineInputVaccine> self(this);
    nav->PushPopupDatePicker(
        m_dateVaccineDate,
        [self, a_bTime](PopupDatePicker::ResultCode a_code, DateTime a_picked) {
            ViewVaccineInputVaccine* v = self.Get();
            if (!v || a_code != PopupDatePicker::ResultCode::OK) return;
            a_bTime ? v->OnTimePicked(a_picked) : v->OnDatePicked(a_picked);
        },
        a_bTime ? PopupDatePicker::PickerType::TIME : PopupDatePicker::PickerType::DATE, "OK", "Cancel", "",
        true);
}

void ViewVaccineInputVaccine::OnBtnDate() { OpenDatePicker(false); }
void ViewVaccineInputVaccine::OnBtnTime() { OpenDatePicker(true); }

void ViewVaccineInputVaccine::OnDatePicked(DateTime a_dtPicked) {
    // A moment equal to now still passes here, while the save refuses it with >=. A refusal keeps
    // the previous date.
    if (a_dtPicked > HTime::Now()) {
        DiaryEditor::Refuse("over_time");
        return;
    }
    if (a_dtPicked < m_dateMin) {
        DiaryEditor::Refuse("VIEW_INPUT_VACCINE_TEXT12");
        return;
    }
    m_dateVaccineDate = a_dtPicked;
    Refresh();
}

void ViewVaccineInputVaccine::OnTimePicked(DateTime a_dtPicked) {
    // No lower bound here: a time on the first dose's day is refused by the save.
    if (a_dtPicked > HTime::Now()) {
        DiaryEditor::Refuse("over_time");
        return;
    }
    // The picked value replaces the day as well as the time, so it has to carry the full date.
    m_dateVaccineDate = a_dtPicked;
    Refresh();
}

void ViewVaccineInputVaccine::OpenPicker(PopupPicker::ItemList& a_items, const char* a_szTitle) {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    const engine::Ref<ViewVaccineInputVaccine> self(this);
    nav->PushPopupPicker2(
        [self](PopupPicker::ResultCode a_code, const PopupPicker::ItemList&, const HParams&) {
            ViewVaccineInputVaccine* v = self.Get();
            // The list handed to the callback is ignored. The items are shared pointers, so this
            // relies on the picker setting Check on the very items the members hold, which Refresh
            // then reads.
            if (v && a_code == PopupPicker::ResultCode::OK) v->Refresh();
        },
        a_items, 1, Text(a_szTitle), false, 1, 0);
}

void ViewVaccineInputVaccine::OnBtnVaccineType() {
    OpenPicker(m_pickerVaccineItems, "VIEW_INPUT_VACCINE_TEXT09");
}
void ViewVaccineInputVaccine::OnBtnVaccinePlace() {
    OpenPicker(m_pickerVaccinePlaceItems, "VIEW_INPUT_VACCINE_TEXT08");
}

// Worked out from the Check flags at each call, so it cannot drift from what the picker shows. The
// save treats "" as no choice and refuses it.
std::string ViewVaccineInputVaccine::ChosenVaccineID() const {
    const PopupPicker::ItemPtr* chosen = Chosen(m_pickerVaccineItems);
    return chosen ? IdOf(*chosen) : "";
}
std::string ViewVaccineInputVaccine::ChosenPlaceID() const {
    const PopupPicker::ItemPtr* chosen = Chosen(m_pickerVaccinePlaceItems);
    return chosen ? IdOf(*chosen) : "";
}

void ViewVaccineInputVaccine::OnBtnBack() { Close(); }

void ViewVaccineInputVaccine::Close() {
    // Back, escape, the refusal in OnInit, the save and the delete can all end here; the flag lets
    // the editor close the view only once.
    if (m_bClosed) return;
    m_bClosed = true;
    m_editor.Close(ViewComponent.Get());
}

// Looks for the name among the marks, then the buttons, then the texts, and switches only the
// first match. An unknown name does nothing, so a layout may lack a part.
void ViewVaccineInputVaccine::SetActive(const char* a_szName, bool a_bActive) {
    engine::Object* o = nullptr;
    if (HDicMark* mark = DicMarks[a_szName])
        o = &mark->object();
    else if (engine::Button* b = Buttons[a_szName])
        o = &b->object();
    else if (engine::Text* t = Texts[a_szName])
        o = &t->object();
    if (o) o->SetActive(a_bActive);
}

void ViewVaccineInputVaccine::SetText(const char* a_szName, const std::string& a_strText) {
    if (engine::Text* t = Texts[a_szName]) t->SetText(a_strText);
}

// The names are given as strings, so renaming a method here does not rename what a layout or
// caller looks up. OnBtnDone and OnBtnTrash are defined with the save and delete code, not among
// the methods above.
VESKO_COMPONENT(ViewVaccineInputVaccine,
                .Base<HDicObject>()
                    .Field("ViewComponent", &ViewVaccineInputVaccine::ViewComponent)
                    .Method("OnInit", &ViewVaccineInputVaccine::OnInit)
                    .Method("OnBtnEscape", &ViewVaccineInputVaccine::OnBtnEscape)
                    .Method("OnBtnBack", &ViewVaccineInputVaccine::OnBtnBack)
                    .Method("OnBtnDate", &ViewVaccineInputVaccine::OnBtnDate)
                    .Method("OnBtnTime", &ViewVaccineInputVaccine::OnBtnTime)
                    .Method("OnBtnVaccineType", &ViewVaccineInputVaccine::OnBtnVaccineType)
                    .Method("OnBtnVaccinePlace", &ViewVaccineInputVaccine::OnBtnVaccinePlace)
                    .Method("OnBtnDone", &ViewVaccineInputVaccine::OnBtnDone)
                    .Method("OnBtnTrash", &ViewVaccineInputVaccine::OnBtnTrash));

}  // namespace vesko
