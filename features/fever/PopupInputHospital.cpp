/*
 * Lets the user enter, read and change a hospital visit, with extra fields for influenza, and
 * writes it as one note record. OnInit binds the buttons, InitView opens an empty form or decodes
 * the stored record into the members, and UpdateView lays out the screen from them. Pickers and
 * radio rows change those members, and SaveTask encodes them in the string format InitView reads,
 * so those two must change together. InputEnable switches between reading and editing, and since
 * the influenza block depends on that switch too, it runs UpdateView again for influenza.
 */
#include "features/fever/PopupInputHospital.h"

#include <algorithm>

#include "app/core/diary/DiagnosisQuery.h"
#include "features/fever/NoteText.h"
#include "framework/core/data/HString.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/ContentSizeFitter.h"
#include "platform/engine/ui/LayoutElement.h"
#include "platform/engine/ui/ScrollRect.h"

namespace vesko {

namespace {

// The text before and after the first "_", each possibly empty.
std::pair<std::string, std::string> Halves(const std::string& a_strText) {
    // Only the first underscore splits: "1_0" gives "1" and "0", and "1_" gives "1" and an empty
    // half. Text without an underscore is all first half, so a record lacking the second value
    // still yields its first.
    const size_t underscore = a_strText.find('_');
    if (underscore == std::string::npos) return {a_strText, ""};
    return {a_strText.substr(0, underscore), a_strText.substr(underscore + 1)};
}

std::string Field(const HKeyValueDataNode& a_row, const char* a_szKey) {
    return DiagnosisQuery::Member(a_row, a_szKey);
}

// The label of the array item at the index; "" outside the array.
std::string ItemLabel(const char* a_szArray, int a_nIndex) {
    const std::vector<std::string> keys = NoteText::ArrayKeys(a_szArray);
    // The index may come straight from a stored record and lie beyond the array. With three keys,
    // both -1 and 3 give an empty label.
    if (a_nIndex < 0 || a_nIndex >= static_cast<int>(keys.size())) return "";
    return NoteText::Label(keys[static_cast<size_t>(a_nIndex)]);
}

}  // namespace

void PopupInputHospital::OnInit() {
    SetUp("PopupInputHospital");
    InitToggleButtons();
    Bind("BtnDate", &PopupInputHospital::OnBtnDate);
    Bind("BtnTime", &PopupInputHospital::OnBtnTime);
    Bind("BtnDiagnosis", &PopupInputHospital::OnBtnDiagnosis);
    Bind("BtnInfType", &PopupInputHospital::OnBtnInfType);
    Bind("BtnInfStartDate", &PopupInputHospital::OnBtnInfStartDate);
    Bind("BtnInfStartTime", &PopupInputHospital::OnBtnInfStartTime);
    Bind("BtnVaccinateDate", &PopupInputHospital::OnBtnVaccinateDate);
    Bind("BtnVaccSelect", &PopupInputHospital::OnBtnVaccSelect);
    // Both dates start at the visit's time. This has to come before InitView, which replaces them
    // with the stored dates; run later, it would discard what the record held.
    m_dateStartDate = m_dateVaccinateDate = m_dateInputDateTime;
    KeepLayoutSize();
    // The listeners hold a Ref and test it for null, so an event that arrives after the popup is
    // gone changes nothing.
    const engine::Ref<PopupInputHospital> self(this);
    if (ToggleButtonSelector* start = Selector("ToggleGroupStartTime"))
        start->OnSelectorChanged.AddListener([self](int a_nIndex, const auto&) {
            if (PopupInputHospital* s = self.Get()) s->m_nStartTime = a_nIndex;
        });
    if (ToggleButtonSelector* history = Selector("ToggleGroupHistory"))
        history->OnSelectorChanged.AddListener([self](int a_nIndex, const auto&) {
            if (PopupInputHospital* s = self.Get()) {
                s->m_nVaccHistory = a_nIndex;
                // Index 0 is the one answer that takes no vaccination date. SelectVaccination
                // applies the same rule to choices set from code, so the two must agree.
                s->SetActive("ObjVaccinateDate", a_nIndex != 0);
            }
        });
    // InitView loads the members that UpdateView draws, so it goes first. UpdateView is still
    // needed after it, because InputEnable calls it only for influenza.
    InitView();
    UpdateView();
}

ToggleButtonSelector* PopupInputHospital::Selector(const char* a_szName) {
    // A name without a mark, or a mark without the component, gives null, and the callers skip
    // their work then.
    HDicMark* mark = DicMarks[a_szName];
    return mark ? mark->object().GetComponent<ToggleButtonSelector>() : nullptr;
}

ToggleButton* PopupInputHospital::Toggle(const char* a_szName) { return ToggleButtons[a_szName]; }

void PopupInputHospital::SelectStartTime(int a_nIndex) {
    // The member is set apart from the radio row, so the choice holds even where the row is not
    // found. List picks and stored values come this way; taps on the row arrive through the
    // listener in OnInit.
    m_nStartTime = a_nIndex;
    if (ToggleButtonSelector* start = Selector("ToggleGroupStartTime")) start->Select(a_nIndex, false);
}

void PopupInputHospital::SelectVaccination(int a_nIndex) {
    m_nVaccHistory = a_nIndex;
    if (ToggleButtonSelector* history = Selector("ToggleGroupHistory")) history->Select(a_nIndex, false);
    // The date block is switched here directly, so its state follows the index without relying on
    // the row's listener.
    SetActive("ObjVaccinateDate", a_nIndex != 0);
}

void PopupInputHospital::LabelGroup(const char* a_szGroup, const char* a_szArray) {
    ToggleButtonSelector* group = Selector(a_szGroup);
    if (!group) return;
    const std::vector<std::string> keys = NoteText::ArrayKeys(a_szArray);
    // Buttons are matched to keys by position. With two keys and three buttons, the third gets an
    // empty label instead of reading past the array.
    for (size_t i = 0; i < group->ToggleButtons.size(); ++i)
        if (ToggleButton* toggle = group->ToggleButtons[i].Get())
            toggle->SetText(i < keys.size() ? NoteText::Label(keys[i]) : "");
}

void PopupInputHospital::InitView() {
    // Hidden first, because a stored answer further down can show it again through
    // SelectVaccination.
    SetActive("ObjVaccinateDate", false);
    LabelGroup("ToggleGroupStartTime", "arrSymptomStartTime");
    LabelGroup("ToggleGroupHistory", "arrInfVaccTypes");
    // Korean shows the two radio rows, other languages the two Type02 objects in their place.
    // Radio taps and list picks both end in m_nStartTime and m_nVaccHistory, so saving does not
    // depend on which was used.
    const bool ko = Language::LANGUAGE_PREFIX() == "ko";
    SetActive("ToggleGroupStartTime", ko);
    SetActive("ToggleGroupHistory", ko);
    SetActive("SymptomStartTimeType02", !ko);
    SetActive("VaccSelectType02", !ko);
    if (!m_dataCur) {
        // The drop-down says what it asks for until a diagnosis is chosen.
        SetText("TextDiagnosis", Text("txt_select"));
        // InputEnable touches the mode buttons only when a record exists, so a new note has to
        // show them here.
        ShowModeButtons(true);
        InputEnable(true);
        return;
    }
    const HKeyValueDataNode& row = *m_dataCur;
    // A date that cannot be parsed leaves the value already held.
    if (const auto date = HString::TryParseDateTime(Field(row, "date"))) m_dateInputDateTime = *date;
    m_nSelDiagnosisType = HString::ToAtoi(Field(row, "data_2"), -1);
    if (m_nSelDiagnosisType == kInfluenza) {
        m_nSelInfType = HString::ToAtoi(Field(row, "data_3"), -1);
        if (m_nSelInfType >= 0) SetText("TextInfType", ItemLabel("arrInfluenzaType", m_nSelInfType));
        // "data_4" joins the start date and a start time counted from 1. A second half of "3"
        // selects index 2; an empty or zero one leaves m_nStartTime at -1, which means unanswered.
        const auto [startDate, startTime] = Halves(Field(row, "data_4"));
        if (!startDate.empty())
            if (const auto date = HString::TryParseDateTime(startDate)) m_dateStartDate = *date;
        if (!startTime.empty()) {
            const int n = HString::ToAtoi(startTime, 0);
            if (n > 0) {
                SelectStartTime(n - 1);
                SetText("TextInfStartTime", ItemLabel("arrSymptomStartTime", n - 1));
            }
        }
        const auto [family, group] = Halves(Field(row, "data_5"));
        // "1_0" turns the family toggle on and the group toggle off. An empty half leaves its
        // toggle as it was.
        if (ToggleButton* t = Toggle("TogglePatientInFamily"); t && !family.empty()) t->SetOn(family == "1");
        if (ToggleButton* t = Toggle("TogglePatientInGroup"); t && !group.empty()) t->SetOn(group == "1");
        // Also counted from 1, so "1" becomes index 0, and a value of 0 becomes -1 and selects
        // nothing.
        const int vacc = HString::ToAtoi(Field(row, "data_6"), 0) - 1;
        if (vacc >= 0) {
            SelectVaccination(vacc);
            SetText("TextVaccSelect", ItemLabel("arrInfVaccTypes", vacc));
        }
        // Binding the returned string to a const reference keeps it alive for the whole if
        // statement, including the parse below.
        if (const std::string& d = Field(row, "data_7"); !d.empty())
            if (const auto date = HString::TryParseDateTime(d)) m_dateVaccinateDate = *date;
    }
    SetText("TextDiagnosis", m_nSelDiagnosisType > 0
                                 ? NoteText::Label("diagnosis_" + std::to_string(m_nSelDiagnosisType))
                                 : Text("txt_select"));
    SetMemo(Field(row, "memo"));
    // Comes last because for influenza it goes on to UpdateView, which needs the diagnosis and
    // dates loaded above.
    InputEnable(false);
}

void PopupInputHospital::UpdateView() {
    SetText("TextDate", NoteText::DateText(m_dateInputDateTime));
    SetText("TextTime", NoteText::TimeText(m_dateInputDateTime));
    SetText("TextInfStartDate", NoteText::DateText(m_dateStartDate));
    SetText("TextVaccinateDate", NoteText::DateText(m_dateVaccinateDate));
    HDicMark* scrollMark = DicMarks["ScrollRect"];
    engine::ScrollRect* scroll =
        scrollMark ? scrollMark->object().GetComponent<engine::ScrollRect>() : nullptr;
    engine::LayoutElement* element =
        scrollMark ? scrollMark->object().GetComponent<engine::LayoutElement>() : nullptr;
    HDicMark* layoutMark = DicMarks["Layout"];
    engine::ContentSizeFitter* fitter =
        layoutMark ? layoutMark->object().GetComponent<engine::ContentSizeFitter>() : nullptr;
    // Both conditions count: an influenza note being read shows the compact layout, and the block
    // appears once editing is enabled.
    const bool influenza = m_bInputEnable && m_nSelDiagnosisType == kInfluenza;
    // Types 10 and 11 become 9 in the member itself, so saving afterwards writes "9".
    if (!influenza && (m_nSelDiagnosisType == 10 || m_nSelDiagnosisType == 11)) m_nSelDiagnosisType = 9;
    if (scroll) scroll->SetVertical(influenza);
    SetActive("LayoutInfluenza", influenza);
    if (element) {
        // One of the two heights is positive at a time: influenza sets -1 preferred and 1
        // flexible, anything else 400 preferred and -1 flexible. Set them together, or both would
        // claim the height.
        element->SetPreferredHeight(influenza ? -1.f : kFixedScrollHeight);
        element->SetFlexibleHeight(influenza ? 1.f : -1.f);
    }
    if (fitter) fitter->SetEnabled(!influenza);
    if (influenza) SetLayoutHeight(0);
}

void PopupInputHospital::InputEnable(bool a_bEnabled) {
    m_bInputEnable = a_bEnabled;
    for (const char* name : {"BtnDate", "BtnTime", "BtnDiagnosis", "InputFieldMemo"})
        SetInteractable(name, a_bEnabled);
    for (const char* name : {"TextDate", "TextTime", "InputFieldMemo", "TextDiagnosis"})
        Colour(name, a_bEnabled);
    SetActive("Arrow", a_bEnabled);
    // Without a record there is no read mode to return to, so the buttons stay as InitView set
    // them.
    if (m_dataCur) ShowModeButtons(a_bEnabled);
    // The influenza block follows m_bInputEnable, so switching the mode has to redo the layout;
    // for other diagnoses the switch does not alter it.
    if (m_nSelDiagnosisType == kInfluenza) UpdateView();
}

void PopupInputHospital::OnBtnDate() {
    // The first argument chooses the time picker over the date picker, the third refuses a future
    // value. BtnDate and BtnTime edit the same DateTime.
    Pick(false, m_dateInputDateTime, true,
         [](PopupInputHospital& a_s, DateTime a_dt) { a_s.m_dateInputDateTime = a_dt; });
}
void PopupInputHospital::OnBtnTime() {
    Pick(true, m_dateInputDateTime, true,
         [](PopupInputHospital& a_s, DateTime a_dt) { a_s.m_dateInputDateTime = a_dt; });
}
void PopupInputHospital::OnBtnInfStartDate() {
    Pick(false, m_dateStartDate, true,
         [](PopupInputHospital& a_s, DateTime a_dt) { a_s.m_dateStartDate = a_dt; });
}
void PopupInputHospital::OnBtnVaccinateDate() {
    Pick(false, m_dateVaccinateDate, true,
         [](PopupInputHospital& a_s, DateTime a_dt) { a_s.m_dateVaccinateDate = a_dt; });
}

void PopupInputHospital::PickFromList(
    PopupPicker::ItemList& a_items, const char* a_szArray, bool a_bSkipFirst, bool a_bIdFromText,
    int a_nCurrent, std::function<void(PopupInputHospital&, const PopupPicker::PopupPickerItem&)> a_take) {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    // The list is built once and kept in the caller's member, so later openings reuse the same
    // items and do not read the array again.
    if (a_items.empty()) {
        const std::vector<std::string> keys = NoteText::ArrayKeys(a_szArray);
        for (size_t i = a_bSkipFirst ? 1 : 0; i < keys.size(); ++i) {
            const NoteText::Labelled item = NoteText::OfKey(keys[i]);
            // "ID" is either the number NoteText gives for the key or the plain array position.
            // Skipping the first item does not shift positions: the first one offered still has
            // index 1.
            const int value = a_bIdFromText ? item.id : static_cast<int>(i);
            a_items.push_back(std::make_shared<PopupPicker::PopupPickerItem>(
                static_cast<int>(i), item.label, value == a_nCurrent, HParams::Create().SetInt("ID", value)));
        }
    }
    const engine::Ref<PopupInputHospital> self(this);
    nav->PushPopupPicker(
        [self, a_take](PopupPicker::ResultCode a_code, const PopupPicker::ItemList& a_selected,
                       const HParams&) {
            PopupInputHospital* s = self.Get();
            // Cancelling, an empty selection or a popup that has gone leaves the members
            // untouched.
            if (!s || a_code != PopupPicker::ResultCode::OK || a_selected.empty() || !a_selected[0]) return;
            a_take(*s, *a_selected[0]);
            // A new diagnosis can show or hide the influenza block, so the layout is redone after
            // the choice is taken.
            s->UpdateView();
        },
        a_items, 1, Text("txt_select"), false, 1);
}

void PopupInputHospital::OnBtnDiagnosis() {
    // The diagnosis is kept by its id, not its position, because kInfluenza and the "diagnosis_"
    // labels are matched against the id.
    PickFromList(m_ltPickerDiagnosisItems, "arrDiagnosisSelList", true, true, m_nSelDiagnosisType,
                 [](PopupInputHospital& a_s, const PopupPicker::PopupPickerItem& a_item) {
                     a_s.SetText("TextDiagnosis", a_item.Label);
                     a_s.m_nSelDiagnosisType = a_item.Extra.GetInt("ID");
                 });
}
void PopupInputHospital::OnBtnInfType() {
    // Here the array position itself is the stored value, so reordering "arrInfluenzaType" would
    // change the meaning of saved notes.
    PickFromList(m_ltPickerInfItems, "arrInfluenzaType", false, false, m_nSelInfType,
                 [](PopupInputHospital& a_s, const PopupPicker::PopupPickerItem& a_item) {
                     a_s.SetText("TextInfType", a_item.Label);
                     a_s.m_nSelInfType = a_item.Index;
                 });
}
void PopupInputHospital::OnBtnInfStartTime() {
    PickFromList(m_ltPickerInfStartTime, "arrSymptomStartTime", false, false, m_nStartTime,
                 [](PopupInputHospital& a_s, const PopupPicker::PopupPickerItem& a_item) {
                     a_s.SetText("TextInfStartTime", a_item.Label);
                     a_s.SelectStartTime(a_item.Index);
                 });
}
void PopupInputHospital::OnBtnVaccSelect() {
    PickFromList(m_ltPickerInfVaccTypes, "arrInfVaccTypes", false, false, m_nVaccHistory,
                 [](PopupInputHospital& a_s, const PopupPicker::PopupPickerItem& a_item) {
                     a_s.SetText("TextVaccSelect", a_item.Label);
                     a_s.SelectVaccination(a_item.Index);
                 });
}

void PopupInputHospital::OnBtnSave() {
    if (m_bBusy) return;
    const DateTime now = HTime::Now();
    // The visit must lie strictly before now; a time equal to now is refused. The pickers' own
    // limit does not replace this check, since the date may never have been picked.
    if (m_dateInputDateTime >= now) {
        Alert("over_time");
        return;
    }
    if (m_nSelDiagnosisType <= 0) {
        Alert("memo_guide_2");
        return;
    }
    // The extra fields are demanded only for influenza; otherwise they may stay at -1, as SaveTask
    // writes them empty.
    if (m_nSelDiagnosisType == kInfluenza) {
        if (m_dateStartDate >= now || m_dateVaccinateDate >= now) {
            Alert("over_time");
            return;
        }
        // Index 0 is a real answer in all three, so only negative values count as unanswered.
        if (m_nSelInfType < 0 || m_nStartTime < 0 || m_nVaccHistory < 0) {
            Alert("null_influenza_data");
            return;
        }
    }
    engine::Spawn(SaveTask());
}

engine::Task<void> PopupInputHospital::SaveTask() {
    // An opened note is changed in place; only a new one asks the database for a record.
    HKeyValueDataNode::Ptr record = m_dataCur ? m_dataCur : AppData::current().dbFever->NewMDDataItem(4);
    record->SetChild("data_1", "3");
    record->SetChild("data_2", std::to_string(m_nSelDiagnosisType));
    if (m_nSelDiagnosisType == kInfluenza) {
        const ToggleButton* family = Toggle("TogglePatientInFamily");
        const ToggleButton* group = Toggle("TogglePatientInGroup");
        record->SetChild("data_3", std::to_string(m_nSelInfType));
        // The date text must hold no underscore and must parse again, because Halves cuts at the
        // first one. Start index 2 is written as the date followed by "_3".
        record->SetChild("data_4",
                         NoteText::DateText(m_dateStartDate) + "_" + std::to_string(m_nStartTime + 1));
        record->SetChild("data_5", std::string(family && family->On() ? "1" : "0") + "_" +
                                       (group && group->On() ? "1" : "0"));
        // Shifted by one like the start time, so that 0 can mean no answer when read back.
        // "data_3" above is written unshifted.
        record->SetChild("data_6", std::to_string(m_nVaccHistory + 1));
        record->SetChild("data_7", NoteText::DateText(m_dateVaccinateDate));
    } else {
        // Clears what an earlier influenza entry left behind when the diagnosis of an existing
        // note has changed.
        for (const char* key : {"data_3", "data_4", "data_5", "data_6", "data_7"}) record->SetChild(key, "");
    }
    record->SetChild("memo", Memo());
    record->SetChild("date", HString::ToDateTimeToA(m_dateInputDateTime));
    // Taken before the wait, because the popup may be closed while the write runs; afterwards only
    // this Ref is used, not the members.
    const engine::Ref<PopupInputHospital> self(this);
    const bool stored = co_await WriteAsync(record);
    // Saved runs only after a successful write and while the popup still exists.
    if (PopupInputHospital* s = self.Get(); stored && s) s->Saved();
}

// The picker handlers are not in this table; OnInit binds them by button name, so a new picker
// button needs a Bind there.
VESKO_COMPONENT(PopupInputHospital, .Base<HDicObject>()
                                        .Field("ViewComponent", &PopupInputHospital::ViewComponent)
                                        .Method("OnInit", &PopupInputHospital::OnInit)
                                        .Method("OnBtnEscape", &PopupInputHospital::OnBtnEscape)
                                        .Method("OnBtnSave", &PopupInputHospital::OnBtnSave)
                                        .Method("OnBtnTrash", &PopupInputHospital::OnBtnTrash)
                                        .Method("OnBtnModify", &PopupInputHospital::OnBtnModify)
                                        .Method("OnBtnCancel", &PopupInputHospital::OnBtnCancel)
                                        .Method("OnBtnClose", &PopupInputHospital::OnBtnClose));

}  // namespace vesko
