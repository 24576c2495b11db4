/*
 * Runs the entry form for a medicine dose: it finds its widgets by name, fills them from the
 * record being edited or starts a new entry at the current time, and lets the user choose product,
 * dose and time taken. The form is filled before m_bInit turns true, because from then on a change
 * of reducer kind opens the product list. The chosen product sets the name field and then the
 * dose, with a tablet popup in between when it has a maximum. m_dateEatDateTime holds the time
 * taken, and both time labels are redrawn from it. Popup and delayed callbacks hold an engine::Ref
 * and test it, since the screen may be gone by then.
 */
#include "features/vaccine/ViewVaccineInputMedicine.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "app/core/model/AppDataFunc.h"
#include "features/fever/PopupSelectTablet.h"
#include "features/fever/ReducerProducts.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/text/ClockText.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

// The screen initialised last, or null; it does not own the screen.
ViewVaccineInputMedicine* ViewVaccineInputMedicine::current = nullptr;

namespace {

using PickerItem = SimplePickerBase<PopupSimplePicker2>::PopupPickerItem;
using PickerCode = SimplePickerBase<PopupSimplePicker2>::ResultCode;

// Both the index in the medicine group and the data_1 value of a stored reducer.
constexpr int kReducer = 0;
constexpr double kFocusDelay = 0.2;
// The product list answers kind changes from the fourth dispatcher pass on: the template's own selections
// and an edit's prefill come before.
constexpr int kInitPasses = 3;

std::string Text(std::string_view a_key) { return Language::GetString(a_key); }

using reducer_products::LanguageMember;

std::string TimeText(const DateTime& a_dt) { return ClockText::Time(a_dt); }

}  // namespace

// A missing group gives -1 and not 0, since 0 means a reducer.
int ViewVaccineInputMedicine::MedicineIndex() const {
    return m_tgroupMedicine ? m_tgroupMedicine->SelectedIndex() : -1;
}

int ViewVaccineInputMedicine::ReducerIndex() const {
    return m_tgroupReducerType ? m_tgroupReducerType->SelectedIndex() : -1;
}

// The order matters: TakeBag comes before the editor reads Params, and InitDicObject before the
// lookups by widget name.
void ViewVaccineInputMedicine::OnInit() {
    TakeBag();
    InitDicObject();
    current = this;
    const engine::Ref<ViewVaccineInputMedicine> self(this);
    // Ties a button to a member function. A name the template lacks is skipped, so the remaining
    // buttons still work.
    const auto wire = [&](const char* a_szName, void (ViewVaccineInputMedicine::*a_fn)()) {
        if (engine::Button* button = Buttons[a_szName])
            button->onClick().AddListener([self, a_fn] {
                if (ViewVaccineInputMedicine* v = self.Get()) (v->*a_fn)();
            });
    };
    wire("BtnBack", &ViewVaccineInputMedicine::OnBtnBack);
    wire("BtnEatDate", &ViewVaccineInputMedicine::OnBtnEatDate);
    wire("BtnEatTime", &ViewVaccineInputMedicine::OnBtnEatTime);
    wire("BtnDone", &ViewVaccineInputMedicine::OnBtnDone);
    wire("BtnTrash", &ViewVaccineInputMedicine::OnBtnTrash);
    const auto group = [this](const char* a_szName) -> ToggleButtonSelector* {
        HDicMark* mark = DicMarks[a_szName];
        return mark ? mark->object().GetComponent<ToggleButtonSelector>() : nullptr;
    };
    m_tgroupMedicine = group("ToggleGroupMedicine");
    m_tgroupReducerType = group("ToggleGroupReducerType");
    m_ifMedicineName = InputFields["InputFieldMedicineName"];
    m_ifMedicineDose = InputFields["InputFieldMedicineDose"];
    m_ifMemo = InputFields["InputFieldMemo"];

    // The default for a new entry; Prefill replaces it only when the edited record has a date that
    // can be parsed.
    m_dateEatDateTime = HTime::Now();
    m_editor.Read(Params, "ViewVaccineInputMedicine");
    m_dataCur = m_editor.DataItem();
    if (m_dataCur) {
        const std::string type = DiagnosisQuery::Member(*m_dataCur, "type");
        // Only types "2" and "4" can be edited here. Anything else closes the screen at once,
        // before the form is filled and with m_bInit still false.
        if (type != "2" && type != "4") {
            engine::Log::Warning("ViewVaccineInputMedicine: not a medicine record, type " + type);
            Close();
            return;
        }
    }
    // Connected before Prefill selects the stored kind; the m_bInit check in the handler keeps
    // such a selection from opening the product list.
    if (m_tgroupReducerType)
        m_tgroupReducerType->OnSelectorChanged.AddListener([self](int a_nIndex, const auto&) {
            if (ViewVaccineInputMedicine* v = self.Get()) v->OnReducerTypeChanged(a_nIndex);
        });
    Prefill();
    UpdateDateTexts();
    RunNextFrameOnMainThread(
        [self] {
            if (ViewVaccineInputMedicine* v = self.Get()) v->m_bInit = true;
        },
        kInitPasses);
}

void ViewVaccineInputMedicine::OnDestroy() {
    // Another instance may have taken over the pointer by now, and clearing it unconditionally
    // would lose that one.
    if (current == this) current = nullptr;
}

// A new entry only gets its button label and no delete button. An edited one has its stored values
// turned back into what the user sees.
void ViewVaccineInputMedicine::Prefill() {
    const auto show = [this](const char* a_szName, bool a_bOn) {
        if (engine::Button* b = Buttons[a_szName]) b->object().SetActive(a_bOn);
    };
    engine::Text* done = Texts["TextBtnOK"];
    if (!m_dataCur) {
        show("BtnTrash", false);
        if (done) done->SetText(Text("VIEW_INPUT_INOCULATION_FEVER_TEXT01"));
        return;
    }
    show("BtnTrash", true);
    if (done) done->SetText(Text("VIEW_INPUT_INOCULATION_FEVER_TEXT02"));
    // An unreadable date leaves the current time set by OnInit.
    if (const auto date = HString::TryParseDateTime(DiagnosisQuery::Member(*m_dataCur, "date")))
        m_dateEatDateTime = *date;
    const int medicine = HString::ToAtoi(DiagnosisQuery::Member(*m_dataCur, "data_1"), 0);
    // An antibiotic note keeps its kind in data_1 too ("2").
    if (m_tgroupMedicine) m_tgroupMedicine->Select(medicine, true);
    if (medicine == kReducer) {
        const int shape = HString::ToAtoi(DiagnosisQuery::Member(*m_dataCur, "data_3"), 0);
        const int kind = HString::ToAtoi(DiagnosisQuery::Member(*m_dataCur, "data_4"), 0);
        // data_4 counts kinds from 1 and the toggles from 0, so a stored "2" selects index 1.
        // OnReducerTypeChanged adds the 1 back for the product list.
        if (m_tgroupReducerType) m_tgroupReducerType->Select(kind - 1, true);
        SetFieldText(m_ifMedicineName, DiagnosisQuery::Member(*m_dataCur, "data_5"));
        const float ml = HString::ToAtof(DiagnosisQuery::Member(*m_dataCur, "data_2"));
        // data_2 holds the amount in ml, and the shape in data_3 decides how it is shown: 4
        // converts it to tablets, 1 keeps it, and any other shape converts it to mg, which also
        // depends on the reducer kind. A stored "5" with shape 1 therefore shows 5.
        const float dose = shape == 4   ? AppDataFunc::CCtoPILL(ml)
                           : shape == 1 ? ml
                                        : AppDataFunc::CCtoMG(ml, kind);
        SetFieldText(m_ifMedicineDose, HString::ToFtoa(dose));
    }
    SetFieldText(m_ifMemo, DiagnosisQuery::Member(*m_dataCur, "memo"));
    // Locked after the selection above, so an edit cannot turn a record into another kind of
    // medicine.
    if (m_tgroupMedicine) m_tgroupMedicine->SetInteractable(false);
}

void ViewVaccineInputMedicine::UpdateDateTexts() {
    if (engine::Text* t = Texts["TextEatDate"])
        t->SetText(HString::ToDateTimeToA(m_dateEatDateTime).substr(0, 10));
    if (engine::Text* t = Texts["TextEatTime"]) t->SetText(TimeText(m_dateEatDateTime));
}

// Opens the product list for the newly selected kind.
void ViewVaccineInputMedicine::OnReducerTypeChanged(int a_nIndex) {
    if (!m_bInit) return;
    UpdateDateTexts();
    SimplePickerBase<PopupSimplePicker2>::Items items =
        reducer_products::Items<SimplePickerBase<PopupSimplePicker2>::PopupPickerItem>(
            a_nIndex + 1, Text("INPUT_MANUALLY"), "ViewVaccineInputMedicine");
    const engine::Ref<ViewVaccineInputMedicine> self(this);
    if (Navigation* nav = Navigation::current())
        nav->PushPopupSimplePicker2(
            [self](PickerCode a_code, std::optional<PickerItem> a_item, const HParams&) {
                ViewVaccineInputMedicine* v = self.Get();
                // Any result other than OK leaves the name and dose fields as they were.
                if (v && a_code == PickerCode::OK && a_item) v->OnProductChosen(*a_item);
            },
            std::move(items), Text("SELECT_REDUCER"));
}

// Takes one of three routes: manual entry empties both fields and puts the cursor in the name, a
// product without a maximum fills in its MD text as the dose, and one with a maximum asks through
// the tablet popup.
void ViewVaccineInputMedicine::OnProductChosen(const PickerItem& a_item) {
    if (a_item.GetBool("MANUAL")) {
        SetFieldText(m_ifMedicineName, "");
        SetFieldText(m_ifMedicineDose, "");
        FocusLater(m_ifMedicineName);
        return;
    }
    SetFieldText(m_ifMedicineName, a_item.GetString("NAME").value_or(""));
    const int max = a_item.GetInt("MAX");
    const std::string md = a_item.GetString("MD").value_or("");
    if (max <= 0) {
        SetFieldText(m_ifMedicineDose, md);
        return;
    }
    Navigation* nav = Navigation::current();
    if (!nav) return;
    const engine::Ref<ViewVaccineInputMedicine> self(this);
    // The first handler writes the chosen dose into the field; the second puts the cursor there so
    // the user can type one.
    PopupSelectTablet::Callback cb = PopupSelectTablet::DoseChoice(
        md,
        [self](const std::string& a_strDose) {
            if (ViewVaccineInputMedicine* v = self.Get()) v->SetFieldText(v->m_ifMedicineDose, a_strDose);
        },
        [self] {
            if (ViewVaccineInputMedicine* v = self.Get()) v->FocusLater(v->m_ifMedicineDose);
        });
    nav->PushPopup("PopupSelectTablet2", HParams::Create()
                                             .SetInt("Max", max)
                                             .SetString("Message", a_item.GetString("GUIDE").value_or(""))
                                             .Set("Callback", cb));
}

void ViewVaccineInputMedicine::OnBtnEatDate() { PickEatDateTime(PopupDatePicker::PickerType::DATE); }

// A time of day is taken unchecked; the save refuses a time taken that is not yet past.
void ViewVaccineInputMedicine::OnBtnEatTime() { PickEatDateTime(PopupDatePicker::PickerType::TIME); }

// Both the date and the time button end here. The picker starts from the current value and its
// result replaces the whole DateTime, so both labels are redrawn.
void ViewVaccineInputMedicine::PickEatDateTime(PopupDatePicker::PickerType a_type) {
    const engine::Ref<ViewVaccineInputMedicine> self(this);
    DiaryEditor::PickDateTime(engine::Ref<engine::Component>(this), m_dateEatDateTime, a_type,
                              [self](const DateTime& a_dt) {
                                  if (ViewVaccineInputMedicine* v = self.Get()) {
                                      v->m_dateEatDateTime = a_dt;
                                      v->UpdateDateTexts();
                                  }
                              });
}

// Focus is set after a short delay instead of inside the popup's callback. The reference covers a
// field destroyed in the meantime.
void ViewVaccineInputMedicine::FocusLater(engine::InputField* a_field) {
    const engine::Ref<engine::InputField> field(a_field);
    RunOnMainThread(
        [field] {
            if (engine::InputField* f = field.Get()) f->ActivateInputField();
        },
        kFocusDelay);
}

// Tolerates a field the template lacks, as FieldText does by reading it as empty, so callers need
// no check of their own.
void ViewVaccineInputMedicine::SetFieldText(engine::InputField* a_field, const std::string& a_strText) {
    if (a_field) a_field->SetText(a_strText);
}

std::string ViewVaccineInputMedicine::FieldText(engine::InputField* a_field) const {
    return a_field ? a_field->text() : "";
}

void ViewVaccineInputMedicine::OnBtnBack() { Close(); }

void ViewVaccineInputMedicine::Close() {
    if (m_bClosed) return;
    // Set before the editor closes the view, so a second call, such as a back tap after OnInit has
    // rejected a record, does nothing.
    m_bClosed = true;
    m_editor.Close(ViewComponent.Get());
}

// The names are registered as text and do not follow a rename of the C++ member, so both have to
// be changed together.
VESKO_COMPONENT(ViewVaccineInputMedicine,
                .Base<HDicObject>()
                    .Field("ViewComponent", &ViewVaccineInputMedicine::ViewComponent)
                    .Method("OnInit", &ViewVaccineInputMedicine::OnInit)
                    .Method("OnBtnEscape", &ViewVaccineInputMedicine::OnBtnEscape)
                    .Method("OnBtnBack", &ViewVaccineInputMedicine::OnBtnBack)
                    .Method("OnBtnDone", &ViewVaccineInputMedicine::OnBtnDone)
                    .Method("OnBtnTrash", &ViewVaccineInputMedicine::OnBtnTrash));

}  // namespace vesko
